/*
 * Tests pin the overlay's design tokens. Each colour and font accessor returns a reference to one
 * stored object with a fixed value, and the accent shades follow the palette with scaled alpha.
 * The shadows and the blue gradient have exact parameters. The shared settings theme carries the
 * application's fixed colours, fonts and metrics. Cases are tables of name, accessor and expected
 * value, looped over so that each failure reports its token's name.
 */
#include "overlay/DesignSystem.h"

#include "SettingsKitUI/SettingsTheme.h"

#include <QFontInfo>
#include <QPalette>

#include <gtest/gtest.h>

namespace ds = ondral::DesignSystem;

namespace {

TEST(DesignSystemTest, ColourTokensHaveTheirValuesAndAreMadeOnce)
{
    struct Case {
        const char* name;
        // The accessor returns a const reference, so the test can compare object addresses as well
        // as values.
        const QColor& (*token)();
        QColor expected;
    };
    const Case cases[] = {
        {"white", ds::Colors::white, QColor::fromRgbF(1, 1, 1, 1)},
        {"white70", ds::Colors::white70, QColor::fromRgbF(1, 1, 1, 0.7f)},
        {"white50", ds::Colors::white50, QColor::fromRgbF(1, 1, 1, 0.5f)},
        {"white90", ds::Colors::white90, QColor::fromRgbF(1, 1, 1, 0.9f)},
        {"white02", ds::Colors::white02, QColor::fromRgbF(1, 1, 1, 0.02f)},
        {"white05", ds::Colors::white05, QColor::fromRgbF(1, 1, 1, 0.05f)},
        {"white10", ds::Colors::white10, QColor::fromRgbF(1, 1, 1, 0.1f)},
        {"white15a", ds::Colors::white15a, QColor::fromRgbF(1, 1, 1, 0.15f)},
        {"white15b", ds::Colors::white15b, QColor::fromRgbF(1, 1, 1, 0.15f)},
        {"white08", ds::Colors::white08, QColor::fromRgbF(1, 1, 1, 0.08f)},
        {"blueGlow", ds::Colors::blueGlow, QColor::fromRgbF(0, 0.3f, 0.8f, 0.3f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.token(), c.expected) << c.name;
        // Two calls give the same address, so each token is built once and then shared.
        EXPECT_EQ(&c.token(), &c.token()) << c.name << " is one shared value";
    }
    EXPECT_EQ(ds::Colors::white15a(), ds::Colors::white15b());
    // The two 0.15 tokens hold equal values but are separate objects.
    EXPECT_NE(&ds::Colors::white15a(), &ds::Colors::white15b());
}

TEST(DesignSystemTest, DynamicColoursFollowThePaletteWithTheirOpacity)
{
    // rgb() ignores alpha, so accent10 must keep the accent's hue and carry 10% of its opacity.
    EXPECT_EQ(ds::Colors::accent10().rgb(), ds::Colors::accent().rgb());
    EXPECT_NEAR(ds::Colors::accent10().alphaF(), 0.1 * ds::Colors::accent().alphaF(), 0.01);
    EXPECT_NEAR(ds::Colors::accent20().alphaF(), 0.2 * ds::Colors::accent().alphaF(), 0.01);
}

TEST(DesignSystemTest, FontsUsePixelSizesAndWeights)
{
    struct Case {
        const char* name;
        const QFont& (*token)();
        int pixelSize;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"medium11", ds::Fonts::medium11, 11, QFont::Medium},
        {"regular12", ds::Fonts::regular12, 12, QFont::Normal},
        {"medium14", ds::Fonts::medium14, 14, QFont::Medium},
        {"semibold14", ds::Fonts::semibold14, 14, QFont::DemiBold},
        {"semibold16", ds::Fonts::semibold16, 16, QFont::DemiBold},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.token().pixelSize(), c.pixelSize) << c.name;
        EXPECT_EQ(c.token().weight(), c.weight) << c.name;
    }
}

TEST(DesignSystemTest, ShadowsAndGradient)
{
    EXPECT_EQ(ds::Shadows::large(), (ds::Shadow{QColor::fromRgbF(0, 0, 0, 0.4f), 24, 0, 12}));
    EXPECT_EQ(ds::Shadows::medium(), (ds::Shadow{QColor::fromRgbF(0, 0, 0, 0.2f), 8, 0, 4}));
    EXPECT_EQ(ds::Shadows::small(), (ds::Shadow{QColor::fromRgbF(0, 0, 0, 0.2f), 4, 0, 2}));
    EXPECT_EQ(ds::Shadows::blueGlow(), (ds::Shadow{ds::Colors::blueGlow(), 4, 0, 2}));

    // over() runs the gradient vertically through the horizontal centre of the rectangle. For x =
    // 10 and width 100, that gives x = 60, from the top y = 20 to the bottom y = 20 + 40 = 60.
    const QLinearGradient gradient = ds::Gradients::blue().over(QRectF(10, 20, 100, 40));
    EXPECT_EQ(gradient.start(), QPointF(60, 20));
    EXPECT_EQ(gradient.finalStop(), QPointF(60, 60));
    ASSERT_EQ(gradient.stops().size(), 2);
    // The first stop is also the theme's accent colour, as checked further down.
    EXPECT_EQ(gradient.stops()[0].second, QColor::fromRgbF(0, 0.478f, 1.0f));
    EXPECT_EQ(gradient.stops()[1].second, QColor::fromRgbF(0, 0.3f, 0.8f));
}

TEST(DesignSystemTest, SettingsThemeHasTheApplicationsValues)
{
    const SettingsKitUI::SettingsTheme& theme = ds::settingsTheme();
    EXPECT_EQ(&theme, &ds::settingsTheme());
    // A default palette is enough, because no field follows the palette and each resolves to its
    // fixed colour.
    const QPalette palette;
    struct Colour {
        const char* name;
        const SettingsKitUI::ThemeColor& field;
        QColor expected;
    };
    const Colour colours[] = {
        {"primaryBackground", theme.primaryBackground, QColor::fromRgbF(0, 0, 0, 0.1f)},
        {"secondaryBackground", theme.secondaryBackground, QColor(Qt::transparent)},
        {"primaryText", theme.primaryText, QColor(Qt::white)},
        {"secondaryText", theme.secondaryText, QColor::fromRgbF(1, 1, 1, 0.5f)},
        {"accentColor", theme.accentColor, QColor::fromRgbF(0, 0.478f, 1.0f)},
        {"borderColor", theme.borderColor, QColor::fromRgbF(1, 1, 1, 0.1f)},
        {"errorColor", theme.errorColor, QColor::fromRgbF(0.9f, 0.3f, 0.3f)},
    };
    for (const Colour& c : colours) {
        EXPECT_FALSE(c.field.followsPalette()) << c.name;
        EXPECT_EQ(c.field.resolve(palette), c.expected) << c.name;
    }
    EXPECT_EQ(theme.accentColor.resolve(palette), ds::Gradients::blue().stops.front().second);

    EXPECT_EQ(theme.titleFont.pixelSize(), 13);
    EXPECT_EQ(theme.titleFont.weight(), QFont::Medium);
    EXPECT_EQ(theme.monoFont.pixelSize(), 13);
    EXPECT_EQ(theme.monoFont.weight(), QFont::Medium);
    // QFontInfo checks the font the system actually matched, so the mono font must resolve to a
    // fixed-pitch face.
    EXPECT_TRUE(QFontInfo(theme.monoFont).fixedPitch());
    // The body and caption fonts name no weight, unlike regular12, which names the regular one.
    EXPECT_EQ(theme.bodyFont.pixelSize(), 12);
    EXPECT_EQ(theme.captionFont.pixelSize(), 11);
    // With no weight resolved, QFont::resolve takes the weight from the font it is merged with.
    EXPECT_FALSE(theme.bodyFont.resolveMask() & QFont::WeightResolved);
    EXPECT_FALSE(theme.captionFont.resolveMask() & QFont::WeightResolved);
    EXPECT_TRUE(ds::Fonts::regular12().resolveMask() & QFont::WeightResolved);

    // These theme metrics are plain integers, compared exactly.
    EXPECT_EQ(theme.cornerRadius, 6);
    EXPECT_EQ(theme.borderWidth, 1);
    EXPECT_EQ(theme.spacing, 16);
    EXPECT_EQ(theme.padding, 12);
    EXPECT_DOUBLE_EQ(theme.animationDuration, 0.2);
    EXPECT_DOUBLE_EQ(theme.springResponse, 0.3);
    EXPECT_DOUBLE_EQ(theme.springDamping, 0.7);
}

}  // namespace
