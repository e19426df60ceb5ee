#include "Fixtures.h"

#include "SettingsKitUI/SettingsToggle.h"

#include <QTest>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

namespace {

using CountedBool = Recorded<bool>;

}  // namespace

class Toggle : public WidgetTest {};

TEST_F(Toggle, GeometryIsFixedWithATwoPointGapAroundTheKnob)
{
    CountedBool value(false);
    Host host(darkBackground(), std::nullopt);
    auto* row = host.hold(new SettingsToggle(QStringLiteral("Sound"), std::nullopt, value.binding()), 500);
    paint(host);
    ToggleSwitch* toggle = row->toggleSwitch();
    const QRectF track = toggle->trackRect();
    EXPECT_EQ(track.size(), QSizeF(44, 24));
    EXPECT_EQ(toggle->knobRect().size(), QSizeF(20, 20));
    EXPECT_EQ(toggle->knobRect().left() - track.left(), 2);  // off: the knob at the leading end
    EXPECT_EQ(toggle->knobRect().top() - track.top(), 2);

    value.state.setValue(true);
    EXPECT_EQ(track.right() - toggle->knobRect().right(), 2);  // on: at the trailing end
    // The row stretches; the switch does not.
    host.resize(900, host.height());
    paint(host);
    EXPECT_EQ(toggle->trackRect().size(), QSizeF(44, 24));
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Sound"));
}

TEST_F(Toggle, ClicksFlipTheBoundValueWithOneWriteEach)
{
    CountedBool value(false);
    ToggleSwitch toggle(value.binding());
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
    EXPECT_TRUE(value.state.value());
    EXPECT_EQ(value.writes.size(), 1);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 1);

    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(value.state.value());
    EXPECT_EQ(value.writes.size(), 2);

    // A press flips whatever the binding holds at that moment.
    value.state.setValue(true);
    EXPECT_EQ(toggle.knobPosition(), 1);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
    EXPECT_FALSE(value.state.value());
    EXPECT_EQ(value.writes.size(), 3);
}

TEST_F(Toggle, PressSlidesOnTheThemesSpringAndOutsideChangesJump)
{
    setAnimationsEnabled(true);
    CountedBool value(false);
    Host host(darkBackground(), SettingsTheme::dark());
    auto* toggle = host.hold(new ToggleSwitch(value.binding()));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_EQ(toggle->knobMotion(), Motion::spring(0.35, 0.8));
    EXPECT_LT(toggle->knobPosition(), 1);  // on its way

    value.state.setValue(false);  // changed elsewhere: no animation
    EXPECT_EQ(toggle->knobPosition(), 0);

    toggle->setToggleStyle(MetallicToggleStyle{Qt::red});
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_EQ(toggle->knobMotion(), Motion::spring(0.2, 0.7));
}

TEST_F(Toggle, TrackAndKnobColours)
{
    CountedBool value(false);
    Host host(darkBackground(), std::nullopt, 4);
    auto* themed = host.hold(new ToggleSwitch(value.binding()));
    CountedBool other(false);
    auto* metallic = host.hold(new ToggleSwitch(other.binding()));
    metallic->setToggleStyle(MetallicToggleStyle{QColor(255, 0, 255)});
    host.adjustSize();

    const auto sample = [&](ToggleSwitch* toggle, QPointF at) {
        const QImage image = paint(host);
        return image.pixelColor(toggle->mapTo(&host, at.toPoint()));
    };
    // Off: the primary background at the free end of the track; the knob in the primary text colour.
    const QPointF freeEndOff = themed->trackRect().topRight() + QPointF(-8, 12);
    EXPECT_TRUE(near(sample(themed, freeEndOff), over(darkBackground(), QColor::fromRgbF(1, 1, 1, 0.05f))));
    EXPECT_TRUE(near(sample(themed, themed->knobRect().center()), Qt::white));

    value.state.setValue(true);
    const QPointF freeEndOn = themed->trackRect().topLeft() + QPointF(8, 12);
    EXPECT_TRUE(near(sample(themed, freeEndOn), QColor::fromRgbF(0.3f, 0.85f, 0.4f)));  // the metallic accent

    // The metallic style ignores the theme: its own on colour, under a dark theme too.
    setSettingsTheme(host, SettingsTheme::dark());
    other.state.setValue(true);
    EXPECT_TRUE(near(sample(metallic, metallic->trackRect().topLeft() + QPointF(8, 12)), QColor(255, 0, 255)));
    EXPECT_TRUE(near(sample(themed, freeEndOn), QColor::fromRgbF(0, 0.5f, 1)));  // the themed one follows it
}

// A setting that cannot be changed: the switch takes no press and is drawn
// faded, so it does not pass for a working one.
TEST_F(Toggle, ADisabledSwitchTakesNoPressAndIsDrawnFaded)
{
    CountedBool value(false);
    Host host(darkBackground(), std::nullopt, 4);
    auto* enabled = host.hold(new ToggleSwitch(value.binding()));
    auto* disabled = host.hold(new ToggleSwitch(value.binding()));
    disabled->setEnabled(false);
    host.adjustSize();

    QTest::mouseClick(disabled, Qt::LeftButton, {}, disabled->rect().center());
    QTest::keyClick(disabled, Qt::Key_Space);
    EXPECT_TRUE(value.writes.isEmpty());
    EXPECT_FALSE(disabled->isChecked());

    const QImage image = paint(host);
    const auto knob = [&](ToggleSwitch* toggle) {
        return image.pixelColor(toggle->mapTo(&host, toggle->knobRect().center().toPoint()));
    };
    EXPECT_TRUE(near(knob(enabled), Qt::white));
    EXPECT_LT(knob(disabled).lightnessF(), 0.6) << "the knob shows the dark background through it";
}
