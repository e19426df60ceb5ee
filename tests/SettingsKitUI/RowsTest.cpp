/*
 * Tests settings rows, groups and the split row layout by laying widgets out in a Host fixture,
 * painting it, and checking geometry, fonts, palette colours and sampled pixels. Expected colours
 * are built with over(), which composites a translucent white onto the colour beneath it, so each
 * check matches what the card, border or band paints on top of the dark background. Each row test
 * sizes the host first, either through hold() with a width or through heightForWidthOrHint(), and
 * only then reads geometry, so the layouts have settled before any measurement.
 */
#include "Fixtures.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SplitRowLayout.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

namespace {

// A stand-in control of a fixed size.
QWidget* control(QSize size = {60, 20})
{
    // The widget has no parent, so whichever row or layout receives it takes ownership. A fixed
    // size stops layouts from stretching it, which keeps the geometry expectations exact.
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("control"));
    w->setFixedSize(size);
    return w;
}

}  // namespace

class Rows : public WidgetTest {};

TEST_F(Rows, GroupCardUnderTheMetallicPreset)
{
    // The second argument is left empty here, while the next test passes SettingsTheme::dark() in
    // the same place; the expected radius and spacing differ between the two.
    Host host(darkBackground(), std::nullopt, 0);
    // The group is held at a width of 400, which the card's width is checked against below.
    auto* group = host.hold(new SettingsGroup(QStringLiteral("Startup"), control({200, 40})), 400);
    const QImage image = paint(host);

    auto* title = group->findChild<QLabel*>(QStringLiteral("title"));
    EXPECT_EQ(title->font().pixelSize(), 13);
    EXPECT_EQ(title->font().weight(), QFont::Medium);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor::fromRgbF(1, 1, 1, 0.5f));
    EXPECT_EQ(title->geometry().left(), 0);

    const QRect card = group->cardGeometry();
    // QRect::bottom() is top + height - 1, so subtracting it and one more gives the empty pixels
    // between the title and the card.
    EXPECT_EQ(card.top() - title->geometry().bottom() - 1, 16);  // theme spacing
    EXPECT_EQ(card.width(), 400);                                // rows stretch it to the width offered
    const QRect content = group->content()->geometry();
    EXPECT_EQ(content.topLeft(), QPoint(12, 12));                // content inset by the padding
    // The 40-pixel control plus 12 of padding above and 12 below gives 64.
    EXPECT_EQ(card.height(), 40 + 24);

    const QPoint cardOrigin = group->mapTo(&host, card.topLeft());
    const QColor fill = over(darkBackground(), QColor::fromRgbF(1, 1, 1, 0.05f));
    // The border is composited over the fill rather than over the background, because it is drawn
    // on top of the card's fill.
    const QColor border = over(fill, QColor::fromRgbF(1, 1, 1, 0.1f));
    EXPECT_TRUE(near(image.pixelColor(cardOrigin + QPoint(30, 30)), fill));
    // Border at y = 0 and fill at y = 1 shows that the border is exactly one pixel wide.
    EXPECT_TRUE(near(image.pixelColor(cardOrigin + QPoint(100, 0)), border));           // border inside the top edge
    EXPECT_TRUE(near(image.pixelColor(cardOrigin + QPoint(100, 1)), fill));
    // Both (0, 0) and (2, 2) lie outside a 12-pixel corner arc, so the background shows through
    // there.
    EXPECT_TRUE(near(image.pixelColor(cardOrigin + QPoint(0, 0)), darkBackground()));  // rounded corner (12)
    EXPECT_TRUE(near(image.pixelColor(cardOrigin + QPoint(2, 2)), darkBackground()));
}

TEST_F(Rows, DarkThemeRoundsTheCardByTwiceItsRadius)
{
    Host host(darkBackground(), SettingsTheme::dark(), 0);
    auto* group = host.hold(new SettingsGroup(QStringLiteral("Audio"), control({200, 40})), 300);
    const QImage image = paint(host);
    const QPoint origin = group->mapTo(&host, group->cardGeometry().topLeft());
    // A corner radius of 16 leaves (3, 3) outside the card; 12 would not.
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(3, 3)), darkBackground()));
    // (8, 8) lies inside the arc, so the card has been painted there.
    EXPECT_FALSE(near(image.pixelColor(origin + QPoint(8, 8)), darkBackground()));
}

TEST_F(Rows, RowTextsAndControl)
{
    Host host(darkBackground(), std::nullopt, 0);
    auto* plain = host.hold(new SettingsRow(QStringLiteral("Launch at login"), std::nullopt, control()));
    const QString longText = QStringLiteral("A description long enough to need several lines in a narrow row, so it "
                                            "wraps instead of pushing the control out of view.");
    auto* described = host.hold(new SettingsRow(QStringLiteral("Sounds"), longText, control()));
    // The height comes from heightForWidth at 320, so the long description gets the extra lines it
    // needs to wrap.
    host.resize(320, host.heightForWidthOrHint(320));
    paint(host);

    EXPECT_EQ(plain->descriptionLabel(), nullptr);
    // right() is x + width - 1, so this holds only when the control touches the row's trailing
    // edge.
    EXPECT_EQ(plain->content()->geometry().right(), plain->width() - 1);  // the control at the trailing edge
    EXPECT_EQ(plain->content()->accessibleName(), QStringLiteral("Launch at login"));
    // The title is centred against the control.
    EXPECT_NEAR(plain->titleLabel()->geometry().center().y(), plain->content()->geometry().center().y(), 1);

    QLabel* description = described->descriptionLabel();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->font().pixelSize(), 12);
    // A description that stayed on one line would be a single font height, so this proves it
    // wrapped onto at least three lines.
    EXPECT_GT(description->height(), 2 * description->fontMetrics().height());  // wrapped
    EXPECT_EQ(described->content()->geometry().right(), described->width() - 1);
    // The wrapped text keeps at least 16 pixels clear of the control.
    EXPECT_LE(description->geometry().right() + 16, described->content()->geometry().left());
    EXPECT_EQ(described->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(Rows, VerticalRowLeavesTheTextsOutWithoutATitle)
{
    Host host(darkBackground(), std::nullopt, 0);
    auto* titled = host.hold(new VerticalSettingsRow(QStringLiteral("Language"), QStringLiteral("Spoken"), control()));
    // The row has an empty title but a non-empty description; the checks below show the
    // description is dropped along with the title.
    auto* bare = host.hold(new VerticalSettingsRow(QString(), QStringLiteral("Never shown"), control()));
    host.resize(300, host.heightForWidthOrHint(300));
    const QImage image = paint(host);

    EXPECT_EQ(bare->titleLabel(), nullptr);
    EXPECT_EQ(bare->descriptionLabel(), nullptr);
    EXPECT_EQ(bare->findChildren<QLabel*>().size(), 0);
    EXPECT_EQ(bare->content()->geometry().topLeft(), QPoint(12, 12));
    // The 20-pixel control plus 12 of padding on each side gives 44, with no room held for the
    // text labels.
    EXPECT_EQ(bare->height(), 20 + 24);

    ASSERT_NE(titled->descriptionLabel(), nullptr);
    EXPECT_EQ(titled->titleLabel()->geometry().topLeft(), QPoint(12, 12));
    // The same 16-pixel gap seen under a group title separates the description from the control.
    EXPECT_EQ(titled->content()->geometry().top() - titled->descriptionLabel()->geometry().bottom() - 1, 16);
    // A flat band of the primary background, no rounding.
    const QPoint corner = titled->mapTo(&host, QPoint(0, 0));
    // The row's own corner pixel already has the band colour, so the band has no rounded corner.
    EXPECT_TRUE(near(image.pixelColor(corner), over(darkBackground(), QColor::fromRgbF(1, 1, 1, 0.05f))));
}

// On a card a vertical row's texts and control start where the other rows'
// do, and its band still reaches the card's edges.
TEST_F(Rows, OnACardAVerticalRowLinesUpWithTheOtherRows)
{
    Host host(darkBackground(), std::nullopt, 0);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new VerticalSettingsRow(QStringLiteral("Language"), QStringLiteral("Spoken"), control());
    auto* across = new SettingsRow(QStringLiteral("Punctuation"), QStringLiteral("Added for you"), control());
    stack->addWidget(vertical);
    stack->addWidget(across);
    auto* group = host.hold(new SettingsGroup(QStringLiteral("Language & Quality"), content), 360);
    host.show();
    const QImage image = paint(host);

    // Mapping into the group's coordinates lets widgets inside different rows be compared
    // directly.
    const auto x = [&](const QWidget* widget) { return widget->mapTo(group, QPoint()).x(); };
    EXPECT_EQ(x(vertical->titleLabel()), x(across->titleLabel()));
    EXPECT_EQ(x(vertical->descriptionLabel()), x(across->descriptionLabel()));
    // The vertical row's control starts where the horizontal row's title starts.
    EXPECT_EQ(x(vertical->content()), x(across->titleLabel()));

    const QColor card = over(darkBackground(), QColor::fromRgbF(1, 1, 1, 0.05f));
    // The band is a second 5% white layered over the card's own 5% white, so it must differ from
    // the card colour alone.
    const QColor band = over(card, QColor::fromRgbF(1, 1, 1, 0.05f));
    const QPoint cardOrigin = group->mapTo(&host, group->cardGeometry().topLeft());
    const int bandY = vertical->mapTo(&host, QPoint()).y() + vertical->height() / 2;
    const int acrossY = across->mapTo(&host, QPoint()).y() + across->height() / 2;
    // Samples are taken near both edges and at the middle. x = 2 and width - 3 stay off the card's
    // 1-pixel border.
    for (const int cardX : {2, group->cardGeometry().width() / 2, group->cardGeometry().width() - 3}) {
        EXPECT_TRUE(near(image.pixelColor(cardOrigin.x() + cardX, bandY), band)) << "the band at " << cardX;
        EXPECT_TRUE(near(image.pixelColor(cardOrigin.x() + cardX, acrossY), card)) << "the card under the other row at " << cardX;
    }
}

TEST_F(Rows, ASplitRowPutsItsTrailingGroupUnderTheLeadingOneOnlyWhereTheWidthIsShort)
{
    QWidget bar;
    auto* layout = new SplitRowLayout(&bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QWidget* first = control({80, 20});
    QWidget* second = control({60, 20});
    QWidget* trailing = control({100, 30});
    layout->addLeading(first);
    layout->addLeading(second);
    layout->addTrailing(trailing);
    // Unsplit, the items sit in one line: 80 + 8 + 60 + 8 + 100 = 256 wide and as tall as the
    // tallest item, 30.
    EXPECT_EQ(layout->sizeHint(), QSize(80 + 8 + 60 + 8 + 100, 30));
    // The leading group, 80 + 8 + 60 = 148, is wider than the 100-pixel trailing one.
    EXPECT_EQ(layout->minimumSize().width(), 148) << "the wider group";

    const struct {
        int width;
        bool split;
        int height;
        QPoint trailingAt;
    } cases[] = {{300, false, 30, {200, 0}}, {256, false, 30, {156, 0}}, {255, true, 58, {155, 28}}, {148, true, 58, {48, 28}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout->heightForWidth(c.width), c.height);
        layout->setGeometry(QRect(0, 0, c.width, c.height));
        EXPECT_EQ(layout->isSplit(), c.split);
        // On one line, the 20-pixel leading widgets are centred in the 30-pixel height: (30 - 20)
        // / 2 = 5.
        EXPECT_EQ(first->pos(), QPoint(0, c.split ? 0 : 5));
        EXPECT_EQ(second->pos(), QPoint(88, c.split ? 0 : 5));
        EXPECT_EQ(trailing->pos(), c.trailingAt);
    }
    second->hide();
    // The hidden widget's 60 pixels and one 8-pixel spacing both drop out: 256 - 68 = 188.
    EXPECT_EQ(layout->sizeHint().width(), 80 + 8 + 100) << "a hidden widget takes no room";
}
