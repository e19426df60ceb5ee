/*
 * Tests the picker controls in two layers: the pure `segmented::` helpers that turn a pointer
 * position into a segment index, a selection position into an indicator rectangle and a text into
 * a default symbol, and then the widgets built on them. The widget tests cover `SegmentedPicker`,
 * `MenuPicker` and the `SettingsPicker` that picks one of the two as its presentation. Each widget
 * test drives a control through a `Recorded` value: its binding appends every write to `writes`
 * and keeps the current value in `state`, so assertions compare the exact sequence of writes.
 * `WidgetTest` fixtures use the `press`, `dragTo`, `release`, `click` and `paint` helpers, and
 * `Host` holds widgets in a painted window.
 */
#include "Fixtures.h"

#include "SettingsKitUI/MenuPicker.h"
#include "SettingsKitUI/SegmentedPicker.h"
#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsRows.h"

#include <QTest>

#include <cmath>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

TEST(SegmentedMath, IndexUnderThePointer)
{
    struct Case {
        qreal x, width;
        int count, index;
    };
    // Each case is pointer x, control width, segment count and expected index. With width 300 and
    // 3 segments each segment is 100 wide, so x 100 lands in segment 1 and x 99.9 in segment 0.
    // Positions past either edge clamp: 350 gives 2 and -20 gives 0. A zero width, a zero count or
    // a NaN x gives 0, and infinity clamps to the last segment.
    for (const Case& c : {Case{100, 300, 3, 1}, Case{99.9, 300, 3, 0}, Case{299.9, 300, 3, 2}, Case{350, 300, 3, 2},
                          Case{-20, 300, 3, 0}, Case{0, 300, 3, 0}, Case{199, 400, 4, 1}, Case{50, 0, 3, 0},
                          Case{50, 300, 0, 0}, Case{std::nan(""), 300, 3, 0},
                          Case{std::numeric_limits<qreal>::infinity(), 300, 3, 2}}) {
        EXPECT_EQ(segmented::indexAt(c.x, c.width, c.count), c.index) << c.x << " in " << c.width << "/" << c.count;
    }
}

TEST(SegmentedMath, IndicatorRect)
{
    // Width 400 over 4 segments gives 100 per segment. Selection 2 starts at 200, plus a 4-point
    // inset gives left 204, and the width is 100 minus 4 on each side, 92. Top and height stay 4
    // and 32 in every case here.
    EXPECT_EQ(segmented::indicatorRect(400, 4, 2), QRectF(204, 4, 92, 32));
    EXPECT_EQ(segmented::indicatorRect(300, 3, 0), QRectF(4, 4, 92, 32));
    // A fractional position interpolates: 0.5 × 100 + 4 = 54. This is how the indicator can be
    // drawn part of the way between two segments.
    EXPECT_EQ(segmented::indicatorRect(300, 3, 0.5), QRectF(54, 4, 92, 32));  // on its way between two segments
    // 24 / 4 gives 6-point segments, and 6 minus the two 4-point insets would be negative, so the
    // width clamps to 0.
    EXPECT_EQ(segmented::indicatorRect(24, 4, 1).width(), 0);                 // segments narrower than the inset
    // A zero width or a zero count gives a null rectangle rather than a degenerate one.
    EXPECT_TRUE(segmented::indicatorRect(0, 3, 1).isNull());
    EXPECT_TRUE(segmented::indicatorRect(300, 0, 0).isNull());
}

TEST(SegmentedMath, DefaultIconsMatchWholeTextsInAnyCase)
{
    // Matching is on the whole text and ignores case. Several texts share one symbol, for example
    // "Fast" and "Performance". An extra word, a leading space, the "Centre" spelling and the
    // empty string all give no symbol.
    const std::pair<const char*, std::optional<QString>> table[] = {
        {"Fast", "hare"},
        {"FAST", "hare"},
        {"fast", "hare"},
        {"Fast mode", std::nullopt},
        {"Performance", "hare"},
        {"Balanced", "slider.horizontal.below.square.and.square.filled"},
        {"Accurate", "waveform"},
        {"Quality", "waveform"},
        {"Top Left", "arrow.up.left"},
        {"Top Center", "arrow.up"},
        {"Top Centre", std::nullopt},
        {"top right", "arrow.up.right"},
        {"Center", "circle.grid.3x3"},
        {"Bottom Left", "arrow.down.left"},
        {"Bottom Center", "arrow.down"},
        {"Bottom Right", "arrow.down.right"},
        {" fast", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, symbol] : table)
        EXPECT_EQ(segmented::defaultIcon(QString::fromUtf8(text)), symbol) << text;
    // The typed overload takes an enum case and yields the same symbol as the text "Balanced"
    // does.
    EXPECT_EQ(SegmentedPicker<Quality>::defaultIcon(Quality::balanced),
              QStringLiteral("slider.horizontal.below.square.and.square.filled"));
}

class Segmented : public WidgetTest {};

// Quality has four cases in the order fast, balanced, accurate and custom. At a width of 400 each
// segment is 100 wide.
TEST_F(Segmented, DragSelectsEverySegmentItCrossesAndWritesOnEachChange)
{
    Recorded<Quality> value(Quality::balanced);
    SegmentedPicker<Quality> picker(value.binding());
    picker.resize(400, 40);

    // The press itself writes fast (x 10 is segment 0). `dragStartIndex` reports 1, the index of
    // balanced, which was selected when the press came.
    press(&picker, {10, 20});
    EXPECT_TRUE(picker.isDragging());
    EXPECT_EQ(picker.dragStartIndex(), 1);
    // Each dragTo that crosses into a new segment writes once. x 150 gives balanced, 250 gives
    // accurate, 10 gives fast and 900 clamps to custom, which with the press gives five writes.
    dragTo(&picker, {150, 60});   // below the control: only x counts
    dragTo(&picker, {250, 20});
    dragTo(&picker, {10, -30});
    dragTo(&picker, {900, 20});   // beyond the right edge: the last case
    release(&picker, {900, 20});
    EXPECT_EQ(value.writes, (QList<Quality>{Quality::fast, Quality::balanced, Quality::accurate, Quality::fast,
                                            Quality::custom}));
    EXPECT_FALSE(picker.isDragging());
    EXPECT_EQ(picker.dragStartIndex(), 1);  // kept after the drag
    EXPECT_EQ(value.state.value(), Quality::custom);

    // A click on the selected segment writes it again.
    value.writes.clear();
    // x 350 is segment 3, custom, which is already selected. A click writes it anyway.
    click(&picker, {350, 20});
    EXPECT_EQ(value.writes, QList<Quality>{Quality::custom});
}

// `symbolAt` looks first in the caller's `SymbolMap` and then falls back to the default for the
// case's text. Custom has no default, so index 3 stays empty without a map.
TEST_F(Segmented, SymbolsComeFromTheCallerThenTheDefaults)
{
    Recorded<Quality> value(Quality::fast);
    SegmentedPicker<Quality> withDefaults(value.binding());
    EXPECT_EQ(withDefaults.symbolAt(0), QStringLiteral("hare"));
    EXPECT_EQ(withDefaults.symbolAt(3), std::nullopt);

    SegmentedPicker<Quality> withOwn(value.binding(), SymbolMap<Quality>{{Quality::custom, "star"},
                                                                         {Quality::fast, "bolt.fill"}});
    EXPECT_EQ(withOwn.symbolAt(0), QStringLiteral("bolt.fill"));
    EXPECT_EQ(withOwn.symbolAt(1), QStringLiteral("slider.horizontal.below.square.and.square.filled"));  // no entry
    EXPECT_EQ(withOwn.symbolAt(3), QStringLiteral("star"));
}

TEST_F(Segmented, IndicatorFollowsTheSelectionOnItsSpring)
{
    Recorded<Quality> value(Quality::accurate);
    // accurate is index 2, so the indicator gets the same rectangle as the second `indicatorRect`
    // example above.
    Host host(darkBackground(), std::nullopt, 0);
    auto* picker = host.hold(new SegmentedPicker<Quality>(value.binding()));
    host.resize(400, 40);
    const QImage image = paint(host);
    EXPECT_EQ(picker->indicatorRect(), QRectF(204, 4, 92, 32));
    // The indicator's 2-point accent stroke at its leading edge.
    EXPECT_TRUE(near(image.pixelColor(204, 20), QColor::fromRgbF(0.3f, 0.85f, 0.4f), 40));

    // Animations stay enabled only for this step. With them on, a change made through `state`
    // rather than by the picker still moves the indicator, and it exposes the spring it moves
    // with.
    setAnimationsEnabled(true);
    value.state.setValue(Quality::fast);  // from elsewhere: moves too
    EXPECT_EQ(picker->indicatorMotion(), Motion::spring(0.2, 0.9));
    EXPECT_EQ(picker->selectedIndex(), 0);
    setAnimationsEnabled(false);

    // A value outside the cases parks the indicator on the first segment.
    Recorded<int> raw(7);
    // The untyped core takes a function returning the titles, an int binding and an empty symbol
    // map. The value 7 lies beyond the three titles, so the selection falls back to 0 and the
    // accessible value is empty.
    SegmentedPickerCore core([] { return QStringList{"A", "B", "C"}; }, raw.binding(), {});
    core.resize(300, 40);
    EXPECT_EQ(core.selectedIndex(), 0);
    EXPECT_EQ(core.indicatorRect().left(), 4);
    EXPECT_EQ(core.accessibleValue(), QString());
}

TEST_F(Segmented, AssistiveToolsReadTheRoleAndTheChosenText)
{
    Recorded<Quality> value(Quality::accurate);
    SegmentedPicker<Quality> segmentedPicker(value.binding());
    MenuPicker<Quality> menu(value.binding());
    QAccessibleInterface* segmentedFace = QAccessible::queryAccessibleInterface(&segmentedPicker);
    QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(segmentedFace, nullptr);
    ASSERT_NE(menuFace, nullptr);
    // The segmented control reports itself as a tab list and the menu as a combo box. Both report
    // the chosen case's text as their value.
    EXPECT_EQ(segmentedFace->role(), QAccessible::PageTabList);
    EXPECT_EQ(segmentedFace->text(QAccessible::Value), QStringLiteral("Accurate"));
    EXPECT_EQ(menuFace->role(), QAccessible::ComboBox);
    EXPECT_TRUE(menuFace->state().collapsed);
    menu.setExpanded(true);
    EXPECT_TRUE(menuFace->state().expanded);
    value.state.setValue(Quality::fast);
    EXPECT_EQ(menuFace->text(QAccessible::Value), QStringLiteral("Fast"));
}

// Right moves balanced to accurate, End jumps to custom and Home to fast. Unlike a click, a key
// that lands on the selected case writes nothing, which is why the second End is missing from the
// writes.
TEST_F(Segmented, ArrowKeysChoose)
{
    Recorded<Quality> value(Quality::balanced);
    SegmentedPicker<Quality> picker(value.binding());
    QTest::keyClick(&picker, Qt::Key_Right);
    QTest::keyClick(&picker, Qt::Key_End);
    QTest::keyClick(&picker, Qt::Key_End);  // already there: no write
    QTest::keyClick(&picker, Qt::Key_Home);
    EXPECT_EQ(value.writes, (QList<Quality>{Quality::accurate, Quality::custom, Quality::fast}));
}

class Menu : public WidgetTest {};

TEST_F(Menu, OpensClosesAndWritesOnlyWhenACaseIsChosen)
{
    Recorded<Quality> value(Quality::balanced);
    Host host(darkBackground(), std::nullopt, 0);
    auto* menu = host.hold(new MenuPicker<Quality>(value.binding()));
    auto* below = host.hold(new QWidget);
    below->setFixedHeight(30);
    // The host is sized from its own height-for-width. This way the menu's height change can move
    // `below`, which is laid out after it.
    host.resize(300, host.heightForWidthOrHint(300));
    paint(host);
    EXPECT_EQ(menu->headerText(), QStringLiteral("Balanced"));
    const int closedHeight = menu->height();

    click(menu, menu->headerRect().center());
    EXPECT_TRUE(menu->isExpanded());
    EXPECT_EQ(menu->chevronAngle(), 180);
    host.resize(300, host.heightForWidthOrHint(300));
    paint(host);
    // The open list takes layout space rather than floating over the next widget.
    EXPECT_GT(menu->height(), closedHeight);            // the list pushes what follows down
    EXPECT_GE(below->geometry().top(), menu->geometry().bottom());

    // The gap between two rows closes the list without a write.
    const QRectF first = menu->rowRect(0), second = menu->rowRect(1);
    // Rows are separated by a 2-point gap. A click in the middle of it hits no row, and it closes
    // the list without writing.
    EXPECT_EQ(second.top() - first.bottom(), 2);
    click(menu, QPointF(50, (first.bottom() + second.top()) / 2));
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_EQ(menu->chevronAngle(), 0);
    EXPECT_TRUE(value.writes.isEmpty());

    click(menu, menu->headerRect().center());
    click(menu, menu->rowRect(2).center());
    EXPECT_EQ(value.writes, QList<Quality>{Quality::accurate});
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_EQ(menu->headerText(), QStringLiteral("Accurate"));

    // The selected case again: written again, and the list closes.
    click(menu, menu->headerRect().center());
    click(menu, menu->rowRect(2).center());
    EXPECT_EQ(value.writes, (QList<Quality>{Quality::accurate, Quality::accurate}));

    // Outside the picker the list stays open.
    click(menu, menu->headerRect().center());
    // A click on another widget in the same window leaves the list open. Only clicks inside the
    // picker close it.
    click(below, QPointF(5, 5));
    EXPECT_TRUE(menu->isExpanded());

    // A change from elsewhere shows at once.
    value.state.setValue(Quality::custom);
    EXPECT_EQ(menu->headerText(), QStringLiteral("Custom"));
}

// Space opens the list with row 0 hovered. Two Downs reach row 2, accurate, and Return writes it
// and closes the list. A later Return followed by Escape leaves the list closed and adds no write.
TEST_F(Menu, KeyboardOpensMovesAndChooses)
{
    Recorded<Quality> value(Quality::fast);
    MenuPicker<Quality> menu(value.binding());
    menu.resize(200, menu.sizeHint().height());
    QTest::keyClick(&menu, Qt::Key_Space);
    EXPECT_TRUE(menu.isExpanded());
    EXPECT_EQ(menu.hoveredRow(), 0);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_EQ(value.writes, QList<Quality>{Quality::accurate});
    EXPECT_FALSE(menu.isExpanded());
    QTest::keyClick(&menu, Qt::Key_Return);
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isExpanded());
    EXPECT_EQ(value.writes.size(), 1);
}

class Picker : public WidgetTest {};

// The picker's own style wins. If it has none, it takes the style from the configuration set on
// the enclosing page. With neither, it falls back to segmented.
TEST_F(Picker, StyleComesFromThePickerThenTheEnvironment)
{
    struct Case {
        const char* name;
        std::optional<PickerStyle> own;
        std::optional<SettingsPickerConfiguration> environment;
        bool menu;
    };
    // The first field decides whether the caller's symbols are passed to the segmented control.
    // Compare `passesSymbols` after the `{false, …}` configuration below.
    const SettingsPickerConfiguration menuPages{true, PickerStyle::menu};
    for (const Case& c : {Case{"nothing set", std::nullopt, std::nullopt, false},
                          Case{"page says menu", std::nullopt, menuPages, true},
                          Case{"own segmented wins", PickerStyle::segmented, menuPages, false},
                          Case{"own menu wins", PickerStyle::menu, std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        Recorded<Quality> value(Quality::fast);
        QWidget page;
        if (c.environment)
            setSettingsPickerConfiguration(page, *c.environment);
        // The picker is created before it joins the page's layout. The style check runs only after
        // it is added, so the page configuration is seen once it is parented.
        auto* picker = new SettingsPicker<Quality>(QStringLiteral("Quality"), std::nullopt, value.binding(), c.own);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(picker);
        EXPECT_EQ(picker->effectiveStyle() == PickerStyle::menu, c.menu);
        // The presentation is a different widget class per style. The casts tell which one is in
        // place.
        EXPECT_EQ(qobject_cast<MenuPickerCore*>(picker->presentation()) != nullptr, c.menu);
        EXPECT_EQ(qobject_cast<SegmentedPickerCore*>(picker->presentation()) != nullptr, !c.menu);
    }
}

TEST_F(Picker, SymbolSwitchAndChangesOfThePageConfiguration)
{
    Recorded<Quality> value(Quality::fast);
    const SymbolMap<Quality> icons{{Quality::custom, "star"}};
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* picker = new SettingsPicker<Quality>(QStringLiteral("Quality"), QStringLiteral("How hard to listen"),
                                               value.binding(), std::nullopt, icons);
    layout->addWidget(picker);
    auto segmentedSymbol = [&](int i) { return qobject_cast<SegmentedPickerCore*>(picker->presentation())->symbolAt(i); };
    EXPECT_TRUE(picker->passesSymbols());
    EXPECT_EQ(segmentedSymbol(3), QStringLiteral("star"));

    // Changing the page configuration at run time updates the existing picker. Symbols stop being
    // passed, so only defaults remain.
    setSettingsPickerConfiguration(page, SettingsPickerConfiguration{false, PickerStyle::segmented});
    EXPECT_FALSE(picker->passesSymbols());
    EXPECT_EQ(segmentedSymbol(3), std::nullopt);           // the caller's symbol is gone
    EXPECT_EQ(segmentedSymbol(0), QStringLiteral("hare"));  // the default stays

    // Switching the page to menu replaces the presentation. The static_cast below relies on the
    // ASSERT just before it.
    setSettingsPickerConfiguration(page, SettingsPickerConfiguration{true, PickerStyle::menu});
    ASSERT_NE(qobject_cast<MenuPickerCore*>(picker->presentation()), nullptr);
    // Both presentations write through the same binding.
    auto* menu = static_cast<MenuPickerCore*>(picker->presentation());
    menu->resize(200, 100);
    menu->setExpanded(true);
    // Row 1 is balanced. The value set through the menu lands in the same `Recorded` state the
    // segmented control used.
    click(menu, menu->rowRect(1).center());
    EXPECT_EQ(value.state.value(), Quality::balanced);

    // Without symbols of its own, the segmented control is given no dictionary either.
    SettingsPicker<Quality> plain(QStringLiteral("Quality"), std::nullopt, value.binding());
    EXPECT_FALSE(plain.passesSymbols());
    // A picker with an empty title shows the control alone.
    SettingsPicker<Quality> bare(QString(), QStringLiteral("unused"), value.binding());
    EXPECT_EQ(bare.row()->titleLabel(), nullptr);
    EXPECT_EQ(bare.row()->descriptionLabel(), nullptr);
}
