/*
 * Tests two settings controls: the colours of DestructiveButtonStyle as used by StyledButton, and
 * SettingsSearchField, which keeps a QLineEdit in step with a SettingsKitUI binding. A gallery
 * case lays both out on a dark panel and renders it through test::renderForGallery. It then reads
 * pixels back to compare the pressed fill with the resting one.
 */
#include "SettingsKitUI/Binding.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/SettingsSearchField.h"
#include "support/Gallery.h"
#include "support/QtPrinters.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

TEST(DestructiveButtonStyle, RedOnAFaintRedFillThatStrengthensWhenPressed)
{
    const QColor red = DesignSystem::SystemColors::red();
    EXPECT_EQ(DestructiveButtonStyle::label(), red);
    // The fill keeps the label's RGB and differs only in alpha: 0.1 at rest, 0.15 when pressed.
    EXPECT_EQ(DestructiveButtonStyle::fill(false).rgb(), red.rgb());
    EXPECT_NEAR(DestructiveButtonStyle::fill(false).alphaF(), 0.1, 0.002);
    EXPECT_NEAR(DestructiveButtonStyle::fill(true).alphaF(), 0.15, 0.002);
    // fillAt blends the alpha by press progress: at 0.5 it is 0.1 + (0.15 - 0.1) × 0.5 = 0.125.
    EXPECT_NEAR(DestructiveButtonStyle::fillAt(0.5).alphaF(), 0.125, 0.002);
    EXPECT_NEAR(DestructiveButtonStyle::border().alphaF(), 0.2, 0.002);

    StyledButton destructive(QStringLiteral("Delete"), DestructiveButtonStyle{});
    StyledButton plain(QStringLiteral("Delete"));
    EXPECT_TRUE(destructive.isDestructive());
    EXPECT_FALSE(plain.isDestructive());
    // The destructive style changes colours only, never the button's size.
    EXPECT_EQ(destructive.sizeHint(), plain.sizeHint());
}

TEST(SettingsSearchField, WritesEveryKeystrokeAndShowsOutsideChanges)
{
    SettingsKitUI::State<QString> text;
    QStringList writes;
    // The setter records each value and then stores it. observedBy ties the binding to text's
    // changed signal so that outside changes reach the field.
    SettingsSearchField field(SettingsKitUI::Binding<QString>([&] { return text.value(); },
                                                              [&](const QString& v) {
                                                                  writes << v;
                                                                  text.setValue(v);
                                                              })
                                  .observedBy(&text, &SettingsKitUI::StateSignals::changed),
                              QStringLiteral("Search rules…"));
    EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("Search rules…"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral("tea"));
    // Each key writes the whole text typed so far, one write per key.
    EXPECT_EQ(writes, (QStringList{"t", "te", "tea"}));
    text.setValue(QStringLiteral("other"));
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("other"));
    // Showing an outside value in the field must not write it back through the binding.
    EXPECT_EQ(writes.size(), 3);
}

TEST(SettingsControlsGallery, SearchFieldAndDestructiveButtons)
{
    QWidget panel;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(28, 29, 33));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
    // The layout, and every widget added to it, is owned by panel and destroyed with it.
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    SettingsKitUI::State<QString> empty, filled(QStringLiteral("team"));
    layout->addWidget(new SettingsSearchField(empty.binding(), QStringLiteral("Search rules…")));
    layout->addWidget(new SettingsSearchField(filled.binding(), QStringLiteral("Search rules…")));
    auto* buttons = new QHBoxLayout;
    auto* resting = new StyledButton(QStringLiteral("Reset"), DestructiveButtonStyle{});
    auto* pressed = new StyledButton(QStringLiteral("Pressed"), DestructiveButtonStyle{});
    auto* disabled = new StyledButton(QStringLiteral("Disabled"), DestructiveButtonStyle{});
    disabled->setEnabled(false);
    for (StyledButton* button : {resting, pressed, disabled})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Only the width is fixed here; a height of 10 is below what the layout needs.
    panel.resize(360, 10);
    panel.show();
    // setDown gives the pressed state, and emitting pressed() drives pressedProgress. The wait
    // polls it until it reaches 1.0 so the picture shows the full pressed fill.
    pressed->setDown(true);
    emit pressed->pressed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed->pressedProgress() == 1.0; }));
    const QImage image = test::renderForGallery(panel, QStringLiteral("overlay-settings-controls"));
    // The pressed fill is stronger than the resting one.
    const auto redness = [&](StyledButton* button) {
        // Samples 4 points in from the button's left edge at half its height. Red minus blue grows
        // with the strength of the red fill over the dark panel.
        const QColor c = image.pixelColor(button->geometry().topLeft() + QPoint(4, button->height() / 2));
        return c.red() - c.blue();
    };
    EXPECT_GT(redness(pressed), redness(resting));
}

}  // namespace
