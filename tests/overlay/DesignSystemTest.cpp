#include "overlay/DesignSystem.h"

#include <gtest/gtest.h>

namespace ds = ondral::DesignSystem;

namespace {

TEST(DesignSystemTest, ColourTokensHaveTheirValuesAndAreMadeOnce)
{
    struct Case {
        const char* name;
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
        EXPECT_EQ(&c.token(), &c.token()) << c.name << " is one shared value";
    }
    EXPECT_EQ(ds::Colors::white15a(), ds::Colors::white15b());
    EXPECT_NE(&ds::Colors::white15a(), &ds::Colors::white15b());
}

TEST(DesignSystemTest, DynamicColoursFollowThePaletteWithTheirOpacity)
{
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

    const QLinearGradient gradient = ds::Gradients::blue().over(QRectF(10, 20, 100, 40));
    EXPECT_EQ(gradient.start(), QPointF(60, 20));
    EXPECT_EQ(gradient.finalStop(), QPointF(60, 60));
    ASSERT_EQ(gradient.stops().size(), 2);
    EXPECT_EQ(gradient.stops()[0].second, QColor::fromRgbF(0, 0.478f, 1.0f));
    EXPECT_EQ(gradient.stops()[1].second, QColor::fromRgbF(0, 0.3f, 0.8f));
}

}  // namespace
