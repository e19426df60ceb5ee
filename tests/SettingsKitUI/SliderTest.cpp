/*
 * Tests the settings sliders in the modern, compact and minimal styles. Pointer events at chosen
 * fractions of a track's travel, computed by xAt, and key presses are sent to the track, and the
 * test checks which values a Recorded binding receives. Values snap to multiples of the step and
 * are clamped to the range. A drag writes only on release, and the value label shows the dragged
 * value until then. Other tests cover how the host's slider configuration selects the style and
 * the label's visibility and rebuilds the slider in place, along with tick placement and the
 * modern thumb's scaling.
 */
#include "Fixtures.h"

#include "SettingsKitUI/SettingsSlider.h"
#include "SettingsKitUI/TrackMath.h"

#include <QLabel>

#include <QKeyEvent>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

namespace {

SliderParameters parameters(Recorded<double>& value, ClosedRange<double> range, std::optional<double> step,
                            std::optional<bool> showValue = std::nullopt, int precision = 0,
                            std::optional<QString> unit = std::nullopt)
{
    // Every slider built here is titled "Volume" with no description; only the binding, range,
    // step, unit, label choice and precision vary.
    return SliderParameters{.title = QStringLiteral("Volume"),
                            .description = std::nullopt,
                            .value = value.binding(),
                            .range = range,
                            .step = step,
                            .unit = std::move(unit),
                            .showValue = showValue,
                            .precision = precision};
}

// A slider under a slider configuration, laid out at `width`.
struct Page {
    explicit Page(SliderStyle style, int width = 420) : host(darkBackground(), std::nullopt, 0), width(width)
    {
        // The configuration is set on the host before any slider is held, so sliders created
        // afterwards pick up the chosen style.
        setSettingsSliderConfiguration(host, SettingsSliderConfiguration{false, true, style});
    }
    template <typename W>
    W* hold(W* widget)
    {
        // The widget is held at the page width and painted at once, so the track has its final
        // geometry before any pointer event.
        host.hold(widget, width);
        paint(host);
        return widget;
    }
    Host host;
    int width;
};

// The x of a fraction of a track's travel, in the track's own coordinates.
qreal xAt(ValueTrack* track, double fraction)
{
    if (auto* modern = qobject_cast<ModernSliderTrack*>(track)) {
        // The travel of a modern track is inset by half of this amount at each end: 3 when
        // compact, 4 otherwise.
        const qreal thumb = modern->isCompact() ? 3 : 4;
        return thumb / 2 + fraction * (track->width() - thumb);
    }
    // The minimal track's travel has the fixed length slider::kMinimalWidth, starting 1 pixel in,
    // whatever the widget's width.
    return 1 + fraction * slider::kMinimalWidth;  // the flat track stands 1 in from its edge
}

}  // namespace

class Slider : public WidgetTest {};

TEST_F(Slider, EveryStyleWritesOncePerDragAndOncePerClick)
{
    for (const SliderStyle style : {SliderStyle::modern, SliderStyle::compact, SliderStyle::minimal}) {
        SCOPED_TRACE(static_cast<int>(style));
        Recorded<double> value(30);
        Page page(style);
        auto* slider = page.hold(new SettingsSlider<double>(QStringLiteral("Volume"), std::nullopt, value.binding(),
                                                            ClosedRange<double>(0, 100), 10.0));
        EXPECT_EQ(slider->drawnStyle(), style);
        ValueTrack* track = slider->track();

        // The press at 52% of a 0 to 100 range with step 10 starts a drag.
        press(track, {xAt(track, 0.52), 10});
        EXPECT_TRUE(track->isDragging());
        // The last position, 1.4, is past the end, so the shown value clamps to 100.
        for (const double f : {0.6, 0.71, 0.9, 1.4})
            dragTo(track, {xAt(track, f), 10});
        EXPECT_TRUE(value.writes.isEmpty());  // nothing reaches the setting while dragging
        EXPECT_EQ(track->shownValue(), 100);
        EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("100"));
        // 71 snaps to the nearest multiple of 10, giving 70, which is written once on release.
        dragTo(track, {xAt(track, 0.71), 10});
        release(track, {xAt(track, 0.71), 10});
        EXPECT_EQ(value.writes, QList<double>{70});
        EXPECT_FALSE(track->isDragging());

        value.writes.clear();
        // A click at 24 snaps to 20 and writes immediately, without a separate drag.
        click(track, {xAt(track, 0.24), 10});
        EXPECT_EQ(value.writes, QList<double>{20});
        EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("20"));
    }
}

TEST_F(Slider, ReleasingOutsideTheTrackWritesTheClampedValue)
{
    Recorded<double> value(5);
    Page page(SliderStyle::minimal);
    auto* slider = page.hold(new MinimalSettingsSlider(parameters(value, {0, 10}, 3.0)));
    MinimalSliderTrack* track = slider->track();
    press(track, {50, 10});
    dragTo(track, {600, -200});
    release(track, {600, -200});
    // The grid is 0, 3, 6, 9. The top of the range, 10, is not on it, so the clamped value is 9.
    EXPECT_EQ(value.writes, QList<double>{9});  // the highest multiple of 3 inside
}

TEST_F(Slider, TheLabelShowsTheDragValueAndTheBoundValueOtherwise)
{
    Recorded<double> value(0.25);
    Page page(SliderStyle::minimal);
    // No step is given, so values are not snapped. The label shows two decimals followed by the
    // "%" unit.
    auto* slider = page.hold(new MinimalSettingsSlider(parameters(value, {0, 1}, std::nullopt, true, 2, "%")));
    MinimalSliderTrack* track = slider->track();
    EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("0.25%"));

    value.state.setValue(0.5);  // from elsewhere while at rest: shown at once
    EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("0.50%"));

    press(track, {xAt(track, 0.75), 10});
    EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("0.75%"));
    EXPECT_EQ(slider->valueLabel()->dragAccent(), 1);  // the label's border turns accent
    value.state.setValue(0.1);  // from elsewhere during the drag: the drag wins
    // A change to the bound value during a drag does not move the label; the dragged value is
    // written on release and overwrites it.
    EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("0.75%"));
    release(track, {xAt(track, 0.75), 10});
    EXPECT_EQ(value.state.value(), 0.75);
    EXPECT_EQ(slider->valueLabel()->dragAccent(), 0);

    // A bound value outside the range is shown as it is, the thumb beyond the end.
    value.state.setValue(1.5);
    EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("1.50%"));
    // The thumb is not clamped: 1.5 places it at 1.5 times the track's 177-pixel travel.
    EXPECT_DOUBLE_EQ(track->thumbPosition(), 177 * 1.5);
}

TEST_F(Slider, TheValueLabelFollowsItsOwnChoiceElseTheConfiguration)
{
    for (const bool configured : {true, false}) {
        // The slider's own choice is unset, true or false. When set, it overrides the
        // configuration's show-value flag.
        for (const std::optional<bool> own : {std::optional<bool>(), std::optional(true), std::optional(false)}) {
            for (const SliderStyle style : {SliderStyle::modern, SliderStyle::minimal}) {
                Recorded<double> value(1);
                Host host(darkBackground(), std::nullopt, 0);
                setSettingsSliderConfiguration(host, SettingsSliderConfiguration{true, configured, style});
                // A ModernSettingsSlider is built directly, so the configured style changes
                // nothing here. The label's visibility depends only on own.value_or(configured).
                auto* slider = host.hold(new ModernSettingsSlider(parameters(value, {0, 10}, std::nullopt, own)));
                EXPECT_EQ(slider->valueLabel()->isVisibleTo(slider), own.value_or(configured))
                    << configured << " " << own.value_or(-1) << " " << static_cast<int>(style);
            }
        }
    }
}

TEST_F(Slider, AChangeOfConfigurationRedrawsAtOnceAndKeepsTheValue)
{
    Recorded<double> value(4);
    Host host(darkBackground(), std::nullopt, 0);
    auto* slider = host.hold(new SettingsSlider<double>(QStringLiteral("Gain"), QStringLiteral("Input gain"),
                                                        value.binding(), ClosedRange<double>(0, 10)));
    // With no configuration set on the host, the slider draws the modern style with its label
    // shown.
    EXPECT_EQ(slider->drawnStyle(), SliderStyle::modern);  // the default, with the label shown
    EXPECT_TRUE(slider->valueLabel()->isVisibleTo(slider));
    ASSERT_NE(slider->modernRow(), nullptr);

    setSettingsSliderConfiguration(host, SettingsSliderConfiguration{false, true, SliderStyle::minimal});
    // The switch to minimal rebuilds the slider in place and carries over the title and
    // description.
    ASSERT_NE(slider->minimalSlider(), nullptr);
    EXPECT_EQ(slider->minimalSlider()->titleLabel()->text(), QStringLiteral("Gain"));
    EXPECT_EQ(slider->minimalSlider()->descriptionLabel()->text(), QStringLiteral("Input gain"));
    setSettingsSliderConfiguration(host, SettingsSliderConfiguration{true, true, SliderStyle::compact});
    ASSERT_NE(slider->modernRow(), nullptr);
    EXPECT_TRUE(qobject_cast<ModernSliderTrack*>(slider->track())->isCompact());
    // The compact track is 120 wide.
    EXPECT_EQ(slider->track()->width(), 120);
    setSettingsSliderConfiguration(host, SettingsSliderConfiguration{false, false, SliderStyle::compact});
    EXPECT_FALSE(slider->valueLabel()->isVisibleTo(slider));
    EXPECT_TRUE(value.writes.isEmpty());
    // Restyling writes nothing to the setting and keeps showing the bound value, 4.
    EXPECT_EQ(slider->track()->shownValue(), 4);
}

TEST_F(Slider, MinimalTicksOnlyForOneToTwentySteps)
{
    struct Case {
        double lower, upper;
        std::optional<double> step;
        int ticks;
    };
    // A range of 0 to 1 with step 0.25 has four steps and gets five ticks. A hundred steps, no
    // step and a step of 0 each get none.
    for (const Case& c : {Case{0, 1, 0.25, 5}, Case{0, 100, 1, 0}, Case{0, 10, std::nullopt, 0}, Case{0, 10, 0, 0}}) {
        Recorded<double> value(0);
        MinimalSettingsSlider slider(parameters(value, {c.lower, c.upper}, c.step));
        EXPECT_EQ(slider.track()->tickCentres().size(), c.ticks) << c.upper;
    }
    Recorded<double> value(0);
    MinimalSettingsSlider slider(parameters(value, {0, 1}, 0.25));
    // Five ticks evenly spaced 44.25 apart, spanning the same 177-pixel travel from 1.5 to 178.5.
    EXPECT_EQ(slider.track()->tickCentres(), (QList<qreal>{1.5, 45.75, 90, 134.25, 178.5}));
}

TEST_F(Slider, ModernThumbGrowsUnderThePointerAndMoreWhileDragged)
{
    Recorded<double> value(50);
    Page page(SliderStyle::modern);
    auto* slider = page.hold(new ModernSettingsSlider(parameters(value, {0, 100}, std::nullopt)));
    auto* track = qobject_cast<ModernSliderTrack*>(slider->track());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->thumbScale(), QSizeF(1, 1));
    enter(track);
    // Hovering scales the thumb to 1.1 by 1.05; pressing scales it further to 1.3 by 1.1, and the
    // size returns to 1 by 1 once the pointer leaves.
    EXPECT_EQ(track->thumbScale(), QSizeF(1.1, 1.05));
    EXPECT_EQ(track->hoverMotion(), Motion::spring(0.3, 0.9));
    press(track, {track->width() / 2.0, 10});
    EXPECT_EQ(track->thumbScale(), QSizeF(1.3, 1.1));
    EXPECT_EQ(track->dragMotion(), Motion::spring(0.25, 0.8));
    release(track, {track->width() / 2.0, 10});
    leave(track);
    EXPECT_EQ(track->thumbScale(), QSizeF(1, 1));
    // After release the thumb rests at mid-track, matching the unchanged value 50 in the range 0
    // to 100.
    EXPECT_DOUBLE_EQ(track->thumbCentre(), track->width() / 2.0);
}

TEST_F(Slider, KeysStepAlongTheGridAndWriteOncePerPress)
{
    Recorded<double> value(1);
    Page page(SliderStyle::minimal);
    // The grid is the multiples of 2 inside 1 to 10: 2, 4, 6, 8, 10. The starting value 1 is off
    // the grid, so Right moves to 2, not 3.
    auto* slider = page.hold(new MinimalSettingsSlider(parameters(value, {1, 10}, 2.0)));
    QWidget* track = slider->track();
    QTest::keyClick(track, Qt::Key_Right);
    QTest::keyClick(track, Qt::Key_Up);
    QTest::keyClick(track, Qt::Key_End);
    QTest::keyClick(track, Qt::Key_End);  // already there: no write
    QTest::keyClick(track, Qt::Key_Home);
    QTest::keyClick(track, Qt::Key_Left);  // the lowest multiple inside: no write
    // Right gives 2, Up gives 4 and End gives 10. The second End and the final Left are already at
    // their limit and write nothing, so the writes are {2, 4, 10, 2}.
    EXPECT_EQ(value.writes, (QList<double>{2, 4, 10, 2}));
}

TEST_F(Slider, AFloatSettingIsWrittenAsAFloat)
{
    State<float> value(0.5f);
    QList<float> writes;
    // The setter stores each write as a float before updating the state, so the check below sees
    // the exact type the slider passes.
    Binding<float> binding([&] { return value.value(); },
                           [&](const float& v) {
                               writes << v;
                               value.setValue(v);
                           });
    Page page(SliderStyle::modern);
    auto* slider = page.hold(new SettingsSlider<float>(QStringLiteral("Speed"), std::nullopt, binding,
                                                       ClosedRange<float>(0, 2), 0.25f, QStringLiteral("x"),
                                                       std::nullopt, 2));
    EXPECT_EQ(slider->valueLabel()->text(), QStringLiteral("0.50x"));
    QTest::keyClick(slider->track(), Qt::Key_Right);
    // 0.5 plus one 0.25 step is 0.75, which a float holds exactly, so comparing for equality is
    // sound.
    EXPECT_EQ(writes, QList<float>{0.75f});
}
