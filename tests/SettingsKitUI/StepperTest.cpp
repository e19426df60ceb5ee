#include "Fixtures.h"

#include "SettingsKitUI/SettingsStepper.h"
#include "platform/fake/ManualScheduler.h"

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;
using namespace std::chrono_literals;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;

namespace {

// A stepper laid out in a host, its repeat driven by a manual scheduler.
struct SteppedPage {
    SteppedPage(int initial, ClosedRange<int> range, int step = 1, std::optional<QString> unit = std::nullopt,
                std::optional<bool> showValue = std::nullopt)
        : value(initial), host(darkBackground(), std::nullopt, 0), scheduler(clock)
    {
        stepper = host.hold(new SettingsStepper(QStringLiteral("Delay"), std::nullopt, value.binding(), range, step,
                                                std::move(unit), showValue),
                            460);
        stepper->setScheduler(scheduler);
        paint(host);
    }
    QPointF centreOf(QWidget* w) const { return QRectF(w->rect()).center(); }

    Recorded<int> value;
    Host host;
    ManualClock clock;
    ManualScheduler scheduler;
    SettingsStepper* stepper;
};

}  // namespace

class Stepper : public WidgetTest {};

TEST_F(Stepper, HoldingPlusRepeatsEveryTenthOfASecondAndStopsAtTheBound)
{
    SteppedPage page(0, {0, 10});
    StepperButton* plus = page.stepper->incrementButton();
    press(plus, page.centreOf(plus));
    EXPECT_TRUE(plus->isPressed());
    EXPECT_EQ(plus->scale(), 0.85);
    page.scheduler.advance(99ms);
    EXPECT_TRUE(page.value.writes.isEmpty());  // the first tick comes after 0.1 s
    page.scheduler.advance(1ms);
    EXPECT_EQ(page.value.writes, QList<int>{1});
    page.scheduler.advance(900ms);
    EXPECT_EQ(page.value.state.value(), 10);
    EXPECT_EQ(page.value.writes.size(), 10);  // one write per step, none at the bound

    // At the bound the button is disabled: Qt sends it no release, so the
    // hold ends there, with the timer.
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_FALSE(plus->isPressed());
    EXPECT_FALSE(plus->isDown());
    EXPECT_FALSE(plus->isRepeating());
    EXPECT_EQ(plus->scale(), 1);
    EXPECT_EQ(page.scheduler.pendingCount(), 0u);
    EXPECT_TRUE(page.stepper->decrementButton()->isEnabled());
}

TEST_F(Stepper, AReleaseStopsTheRepeatAndStepsOnceMore)
{
    SteppedPage page(5, {0, 10});
    StepperButton* minus = page.stepper->decrementButton();
    press(minus, page.centreOf(minus));
    page.scheduler.advance(200ms);
    release(minus, page.centreOf(minus));
    EXPECT_EQ(page.value.writes, (QList<int>{4, 3, 2}));  // two ticks, then the click
    EXPECT_FALSE(minus->isRepeating());
    page.scheduler.advance(1s);
    EXPECT_EQ(page.value.state.value(), 2);

    // Released away from the button: the hold ends without the extra step.
    page.value.writes.clear();
    press(minus, page.centreOf(minus));
    page.scheduler.advance(100ms);
    release(minus, {200, 200});
    EXPECT_EQ(page.value.writes, QList<int>{1});
    EXPECT_FALSE(minus->isPressed());
}

TEST_F(Stepper, HidingAHeldButtonEndsTheHold)
{
    SteppedPage page(5, {0, 10});
    StepperButton* plus = page.stepper->incrementButton();
    page.host.show();
    press(plus, page.centreOf(plus));
    page.host.hide();
    EXPECT_FALSE(plus->isPressed());
    EXPECT_FALSE(plus->isRepeating());
    page.scheduler.advance(1s);
    EXPECT_TRUE(page.value.writes.isEmpty());
}

TEST_F(Stepper, ButtonsStepWithinTheBoundsAndDisableThere)
{
    struct Case {
        int value, lower, upper, step;
        bool plus;
        int result;
    };
    for (const Case& c : {Case{9, 0, 10, 3, true, 10}, Case{1, 0, 10, 3, false, 0}, Case{5, 0, 10, 0, true, 6},
                          Case{5, 0, 10, -4, false, 4}}) {
        SteppedPage page(c.value, {c.lower, c.upper}, c.step);
        StepperButton* button = c.plus ? page.stepper->incrementButton() : page.stepper->decrementButton();
        click(button, page.centreOf(button));
        EXPECT_EQ(page.value.writes, QList<int>{c.result}) << c.value;
    }
    SteppedPage atLower(0, {0, 10});
    EXPECT_FALSE(atLower.stepper->decrementButton()->isEnabled());
    EXPECT_TRUE(atLower.stepper->incrementButton()->isEnabled());
    click(atLower.stepper->decrementButton(), atLower.centreOf(atLower.stepper->decrementButton()));
    EXPECT_TRUE(atLower.value.writes.isEmpty());

    // The minus symbol at the bound is drawn in the secondary text colour at
    // 0.3, the plus symbol beside it in the primary text colour: over the
    // same fill, the minus stands out 0.15 as much as the plus.
    const QImage image = paint(atLower.host);
    const auto brightestAround = [&](QWidget* button) {
        const QPoint centre = button->mapTo(&atLower.host, button->rect().center());
        int brightest = 0;
        for (int dx = -5; dx <= 5; ++dx) {
            for (int dy = -5; dy <= 5; ++dy)
                brightest = std::max(brightest, image.pixelColor(centre + QPoint(dx, dy)).lightness());
        }
        return brightest;
    };
    const int fill = over(darkBackground(), QColor::fromRgbF(1, 1, 1, 0.01f)).lightness();
    const double ratio = double(brightestAround(atLower.stepper->decrementButton()) - fill) /
                         (brightestAround(atLower.stepper->incrementButton()) - fill);
    EXPECT_NEAR(ratio, 0.15, 0.04);
}

TEST_F(Stepper, TheTrackWritesOncePerDragWhileTheLabelKeepsTheBoundValue)
{
    SteppedPage page(0, {0, 100}, 10, QStringLiteral("ms"));
    StepperTrack* track = page.stepper->track();
    ValuePill* label = page.stepper->valueLabel();
    EXPECT_EQ(label->text(), QStringLiteral("0 ms"));
    press(track, {1 + 60, 16});
    dragTo(track, {1 + 100, 16});
    dragTo(track, {1 + 119, 16});
    EXPECT_EQ(track->shownValue(), 90);  // 119 of 120: truncated, then down to the step
    EXPECT_EQ(label->text(), QStringLiteral("0 ms"));
    EXPECT_EQ(label->dragAccent(), 1);
    release(track, {1 + 119, 16});
    EXPECT_EQ(page.value.writes, QList<int>{90});
    EXPECT_EQ(label->text(), QStringLiteral("90 ms"));
    EXPECT_EQ(label->dragAccent(), 0);

    page.value.writes.clear();
    click(track, {1 + 60, 16});
    EXPECT_EQ(page.value.writes, QList<int>{50});
    QTest::keyClick(track, Qt::Key_Right);
    QTest::keyClick(track, Qt::Key_End);
    QTest::keyClick(track, Qt::Key_Home);
    EXPECT_EQ(page.value.writes, (QList<int>{50, 60, 100, 0}));
}

TEST_F(Stepper, TicksForAtMostTwentyValues)
{
    for (const auto& [lower, upper, ticks] : {std::tuple{1, 5, 5}, std::tuple{0, 19, 20}, std::tuple{0, 20, 0}}) {
        SteppedPage page(lower, {lower, upper});
        EXPECT_EQ(page.stepper->track()->tickCentres().size(), ticks) << upper;
    }
    SteppedPage page(1, {1, 5});
    const QList<qreal> ticks = page.stepper->track()->tickCentres();
    EXPECT_EQ(ticks.first(), page.stepper->track()->thumbPosition() + 1.5);  // under the thumb at 1
    EXPECT_EQ(ticks.last(), 118.5);
}

TEST_F(Stepper, TheLabelFollowsItsOwnChoiceElseTheConfiguration)
{
    for (const bool configured : {true, false}) {
        for (const std::optional<bool> own : {std::optional<bool>(), std::optional(true), std::optional(false)}) {
            Recorded<int> value(1);
            Host host(darkBackground(), std::nullopt, 0);
            setSettingsStepperConfiguration(
                host, SettingsStepperConfiguration{configured, StepperStyle::compact, StepperButtonSize::large});
            auto* stepper = host.hold(new SettingsStepper(QStringLiteral("Count"), std::nullopt, value.binding(),
                                                          {0, 10}, 1, std::nullopt, own));
            EXPECT_EQ(stepper->valueLabel()->isVisibleTo(stepper), own.value_or(configured));
        }
    }
}
