/*
 * Tests cover three things: the button style's fill colours and press scale, a StyledButton's
 * press animation, key activation and font handling, and how a display scale changes what the
 * button draws. The first test reads CustomButtonStyle values directly. The second drives a
 * StyledButton through pressed and released signals and key clicks, spinning the event loop with
 * qWaitFor so timers and animations can run. The third renders the button into a transparent image
 * and uses paintedColumns to measure the painted span before and after scaling.
 */
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondral;
using Style = CustomButtonStyle::Style;

namespace {

TEST(CustomButtonStyleTest, FillByStyleAndPress)
{
    const CustomButtonStyle primary{Style::Primary}, secondary{Style::Secondary};
    EXPECT_EQ(primary.fill(false), DesignSystem::Colors::white10());
    EXPECT_EQ(primary.fill(true), DesignSystem::Colors::white15a());
    EXPECT_NEAR(secondary.fill(false).alphaF(), 0.05, 0.002);
    EXPECT_EQ(secondary.fill(true), primary.fill(false));  // a pressed secondary looks like a resting primary
    // Halfway through a press the fill is expected halfway between the resting alpha 0.10 and the
    // pressed alpha 0.15, which gives 0.125.
    EXPECT_NEAR(primary.fillAt(0.5).alphaF(), 0.125, 0.002);
    EXPECT_DOUBLE_EQ(CustomButtonStyle::scaleAt(0), 1.0);
    EXPECT_DOUBLE_EQ(CustomButtonStyle::scaleAt(1), 0.95);
}

TEST(StyledButtonTest, PressEasesInAndOutAndKeysActivate)
{
    StyledButton button(QStringLiteral("Open Settings"));
    // The default font is checked before any setFont, so this is the button's own 12 px medium
    // font.
    EXPECT_EQ(button.font().pixelSize(), 12);
    EXPECT_EQ(button.font().weight(), QFont::Medium);
    const QSize hint = button.sizeHint();
    EXPECT_GT(hint.width(), 24);

    // Both the down state and the pressed signal are set, as a real mouse press would set them.
    // qWaitFor lets the animation run for up to 1000 ms.
    button.setDown(true);
    emit button.pressed();
    // Exact equality means the animation must settle on its end value exactly, not merely near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.pressedProgress() == 1.0; }, 1000));
    emit button.released();
    button.setDown(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.pressedProgress() == 0.0; }, 1000));

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        // The count is taken again for each key, so each key must add exactly one click on its
        // own.
        const qsizetype before = clicked.count();
        QTest::keyClick(&button, key);
        // Return and Enter click once the press has shown (animateClick's timer).
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == before + 1; })) << key;
    }
    // A total of three shows that no key clicked twice.
    EXPECT_EQ(clicked.count(), 3);

    // A font of the caller's own is kept.
    QFont bold = button.font();
    bold.setBold(true);
    bold.setPixelSize(16);
    button.setFont(bold);
    EXPECT_EQ(button.font().pixelSize(), 16);
    // The larger pixel size must reach sizeHint, so the hint grows taller than the one taken with
    // the 12 px font.
    EXPECT_GT(button.sizeHint().height(), hint.height());
}

// The columns of `image` holding any painted pixel.
std::pair<int, int> paintedColumns(const QImage& image)
{
    // left starts past the last column and right before the first, so an image with no painted
    // pixel returns (width, -1).
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST(StyledButtonTest, ADisplayScaleShrinksTheDrawingAboutTheCentreButNotTheLayout)
{
    StyledButton button(QStringLiteral("Reset"), DestructiveButtonStyle{});
    const QSize hint = button.sizeHint();
    button.resize(hint);
    const auto draw = [&] {
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The image starts fully transparent, so only pixels the button paints end up with alpha
        // above zero.
        button.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    const auto [fullLeft, fullRight] = paintedColumns(draw());
    button.setDisplayScale(0.8);
    const auto [left, right] = paintedColumns(draw());

    // The layout size is unchanged, because the display scale affects only the drawing.
    EXPECT_EQ(button.sizeHint(), hint);
    // Widths count both end columns. A full width of 50 px, for example, expects 40 px at 0.8,
    // with 2 px allowed for rounding.
    EXPECT_NEAR(right - left + 1, 0.8 * (fullRight - fullLeft + 1), 2.0);
    // Equal midpoints show that the shrink happens about the centre and not toward one edge.
    EXPECT_NEAR((left + right) / 2.0, (fullLeft + fullRight) / 2.0, 1.0);
}

}  // namespace
