#include "Fixtures.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsRows.h"

#include <QLabel>

using namespace SettingsKitUI;
using SettingsKitUI::test::WidgetTest;

namespace {

QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

QPalette paletteWith(const QColor& window, const QColor& base, const QColor& text, const QColor& highlight)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Highlight, highlight);
    return p;
}

}  // namespace

TEST(SettingsTheme, PresetValues)
{
    const QPalette any;
    const SettingsTheme metallic = SettingsTheme::metallic();
    EXPECT_EQ(metallic.primaryBackground.resolve(any), rgbF(1, 1, 1, 0.05));
    EXPECT_EQ(metallic.secondaryBackground.resolve(any).alpha(), 0);
    EXPECT_EQ(metallic.primaryText.resolve(any), QColor(Qt::white));
    EXPECT_EQ(metallic.secondaryText.resolve(any), rgbF(1, 1, 1, 0.5));
    EXPECT_EQ(metallic.accentColor.resolve(any), rgbF(0.3, 0.85, 0.4));
    EXPECT_EQ(metallic.borderColor.resolve(any), rgbF(1, 1, 1, 0.1));
    EXPECT_EQ(metallic.errorColor.resolve(any), rgbF(0.9, 0.3, 0.3));

    const SettingsTheme dark = SettingsTheme::dark();
    EXPECT_EQ(dark.primaryBackground.resolve(any), rgbF(0.15, 0.15, 0.15));
    EXPECT_EQ(dark.accentColor.resolve(any), rgbF(0, 0.5, 1.0));
    EXPECT_EQ(dark.secondaryText.resolve(any), rgbF(0.7, 0.7, 0.7));

    struct Metrics {
        const char* name;
        SettingsTheme theme;
        qreal corner;
        double duration, response, damping;
    };
    for (const Metrics& m : {Metrics{"metallic", metallic, 6, 0.2, 0.3, 0.7},
                             Metrics{"light", SettingsTheme::light(), 6, 0.2, 0.3, 0.7},
                             Metrics{"dark", dark, 8, 0.25, 0.35, 0.8}}) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.theme.cornerRadius, m.corner);
        EXPECT_EQ(m.theme.borderWidth, 1);
        EXPECT_EQ(m.theme.spacing, 16);
        EXPECT_EQ(m.theme.padding, 12);
        EXPECT_EQ(m.theme.animationDuration, m.duration);
        EXPECT_EQ(m.theme.springResponse, m.response);
        EXPECT_EQ(m.theme.springDamping, m.damping);
        // Fonts in logical pixels, the same in every preset.
        EXPECT_EQ(m.theme.titleFont.pixelSize(), 13);
        EXPECT_EQ(m.theme.titleFont.weight(), QFont::Medium);
        EXPECT_EQ(m.theme.bodyFont.pixelSize(), 12);
        EXPECT_EQ(m.theme.captionFont.pixelSize(), 11);
        EXPECT_EQ(m.theme.monoFont.pixelSize(), 13);
        EXPECT_EQ(m.theme.monoFont.weight(), QFont::Medium);
    }
}

TEST(SettingsTheme, MemberwiseFromAPresetsFieldsIsThatPreset)
{
    const SettingsTheme d = SettingsTheme::dark();
    const SettingsTheme rebuilt{d.primaryBackground, d.secondaryBackground, d.primaryText, d.secondaryText,
                                d.accentColor,       d.borderColor,         d.errorColor,  d.titleFont,
                                d.bodyFont,          d.captionFont,         d.monoFont,    d.cornerRadius,
                                d.borderWidth,       d.spacing,             d.padding,     d.animationDuration,
                                d.springResponse,    d.springDamping};
    EXPECT_EQ(rebuilt, SettingsTheme::dark());
    EXPECT_EQ(SettingsTheme::metallic(), SettingsTheme::metallic());
    EXPECT_FALSE(SettingsTheme::metallic() == SettingsTheme::light());
}

TEST(SettingsTheme, LightPresetFollowsThePaletteItIsDrawnWith)
{
    const SettingsTheme light = SettingsTheme::light();
    const QPalette day = paletteWith(QColor(240, 240, 240), Qt::white, Qt::black, QColor(0, 120, 215));
    const QPalette night = paletteWith(QColor(30, 30, 30), QColor(45, 45, 45), Qt::white, QColor(200, 80, 0));
    EXPECT_EQ(light.primaryBackground.resolve(day), QColor(Qt::white));
    EXPECT_EQ(light.primaryBackground.resolve(night), QColor(45, 45, 45));
    EXPECT_EQ(light.secondaryBackground.resolve(night), QColor(30, 30, 30));
    EXPECT_EQ(light.accentColor.resolve(day), QColor(0, 120, 215));
    EXPECT_EQ(light.accentColor.resolve(night), QColor(200, 80, 0));
    // Subdued text and separators are the text colour at reduced opacity.
    EXPECT_EQ(light.secondaryText.resolve(night).rgb(), QColor(Qt::white).rgb());
    EXPECT_LT(light.secondaryText.resolve(night).alphaF(), 0.7);
    EXPECT_NEAR(light.borderColor.resolve(day).alphaF(), 0.1, 0.01);
    EXPECT_TRUE(light.primaryText.followsPalette());
    EXPECT_FALSE(SettingsTheme::metallic().primaryText.followsPalette());
}

class Environment : public WidgetTest {};

TEST_F(Environment, NearestSettingWinsAndDefaultsHoldElsewhere)
{
    QWidget root;
    auto* outer = new QWidget(&root);
    auto* inner = new QWidget(outer);
    auto* leaf = new QWidget(inner);
    auto* sibling = new QWidget(outer);

    EXPECT_EQ(settingsTheme(*leaf), SettingsTheme::metallic());
    EXPECT_EQ(settingsPickerConfiguration(*leaf), (SettingsPickerConfiguration{true, PickerStyle::segmented}));
    EXPECT_EQ(settingsSliderConfiguration(*leaf), (SettingsSliderConfiguration{false, true, SliderStyle::modern}));
    EXPECT_EQ(settingsStepperConfiguration(*leaf),
              (SettingsStepperConfiguration{true, StepperStyle::modern, StepperButtonSize::regular}));

    setSettingsTheme(*outer, SettingsTheme::dark());
    setSettingsTheme(*inner, SettingsTheme::light());
    setSettingsPickerConfiguration(root, SettingsPickerConfiguration{false, PickerStyle::menu});
    EXPECT_EQ(settingsTheme(*leaf), SettingsTheme::light());
    EXPECT_EQ(settingsTheme(*sibling), SettingsTheme::dark());
    EXPECT_EQ(settingsTheme(root), SettingsTheme::metallic());
    // Each value resolves on its own: the picker setting at the root reaches the leaf through both themes.
    EXPECT_EQ(settingsPickerConfiguration(*leaf).style, PickerStyle::menu);

    setSettingsTheme(*inner, std::nullopt);
    EXPECT_EQ(settingsTheme(*leaf), SettingsTheme::dark());
}

TEST_F(Environment, ControlsRedrawWhenAValueAboveThemChangesOrTheyMove)
{
    QWidget window;
    auto* darkPane = new QWidget(&window);
    auto* lightPane = new QWidget(&window);
    setSettingsTheme(*lightPane, SettingsTheme::light());
    auto* group = new SettingsGroup(QStringLiteral("Startup"), nullptr, darkPane);
    auto* title = group->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    const auto titleColour = [&] { return title->palette().color(QPalette::WindowText); };
    EXPECT_EQ(titleColour(), rgbF(1, 1, 1, 0.5));  // metallic, the default

    setSettingsTheme(*darkPane, SettingsTheme::dark());
    EXPECT_EQ(titleColour(), rgbF(0.7, 0.7, 0.7));

    group->setParent(lightPane);
    QPalette night = window.palette();
    night.setColor(QPalette::WindowText, QColor(10, 200, 10));
    lightPane->setPalette(night);
    EXPECT_EQ(titleColour().rgb(), QColor(10, 200, 10).rgb());
}

TEST(Motion, CurvesStartAtZeroAndSettleOnTheTarget)
{
    for (const Motion& m : {Motion::easeOut(0.15), Motion::easeInOut(0.2), Motion::spring(0.3, 0.7),
                            Motion::spring(0.2, 1.0), Motion::spring(0.35, 0.8)}) {
        const double total = m.totalDuration();
        ASSERT_GT(total, 0);
        EXPECT_EQ(m.progress(0), 0);
        EXPECT_EQ(m.progress(total), 1);
        EXPECT_NEAR(m.progress(total * 0.999), 1, 0.02);
    }
    EXPECT_DOUBLE_EQ(Motion::easeInOut(0.2).totalDuration(), 0.2);
    // An underdamped spring overshoots on the way; a critically damped one does not.
    double peak = 0, criticalPeak = 0;
    for (double t = 0; t < 1; t += 0.005) {
        peak = std::max(peak, Motion::spring(0.3, 0.7).progress(t));
        criticalPeak = std::max(criticalPeak, Motion::spring(0.3, 1.0).progress(t));
    }
    EXPECT_GT(peak, 1.0);
    EXPECT_LE(criticalPeak, 1.0);
    // Nonsense durations do not animate.
    EXPECT_EQ(Motion::spring(0, 0.7).totalDuration(), 0);
    EXPECT_EQ(Motion::easeOut(std::nan("")).totalDuration(), 0);
    EXPECT_EQ(Motion::spring(std::numeric_limits<double>::infinity(), 0.7).totalDuration(), 0);
}

TEST(Motion, TheSwitchMakesEveryValueJumpToItsTarget)
{
    AnimatedValue value(0, nullptr);
    setAnimationsEnabled(false);
    value.moveTo(1, Motion::spring(0.3, 0.7));
    EXPECT_EQ(value.value(), 1);
    EXPECT_FALSE(value.isMoving());
    setAnimationsEnabled(true);
    value.moveTo(0, Motion::easeOut(10));
    EXPECT_TRUE(value.isMoving());
    EXPECT_EQ(value.target(), 0);
    value.jumpTo(0.5);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(value.value(), 0.5);
}
