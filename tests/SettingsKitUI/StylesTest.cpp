#include "Fixtures.h"

#include "SettingsKitUI/ClosedRange.h"
#include "SettingsKitUI/DurationPicker.h"
#include "SettingsKitUI/ThemedMessageBox.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "SettingsKitUI/VerticalSegmentedControl.h"

#include "support/DarkHost.h"
#include "support/Gallery.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

TEST(ClosedRange, ReversedOrUndefinedBoundsAreMadeSound)
{
    EXPECT_EQ(ClosedRange<int>(10, 1), ClosedRange<int>(1, 10));
    EXPECT_EQ(ClosedRange<int>(5, 5).lower, 5);
    const ClosedRange<double> reversed(1.0, -1.0);
    EXPECT_EQ(reversed.lower, -1.0);
    EXPECT_EQ(reversed.upper, 1.0);
    const ClosedRange<double> halfNaN(std::nan(""), 3.0);
    EXPECT_EQ(halfNaN.lower, 3.0);
    EXPECT_EQ(halfNaN.upper, 3.0);
    const ClosedRange<double> allNaN(std::nan(""), std::nan(""));
    EXPECT_EQ(allNaN.lower, 0.0);
    EXPECT_EQ(allNaN.upper, 0.0);
    EXPECT_TRUE(ClosedRange<int>(1, 10).contains(10));
    EXPECT_EQ(ClosedRange<int>(1, 10).clamped(42), 10);
}

class Styles : public WidgetTest {};

TEST_F(Styles, PresetButtonFillsAndShrinksWhilePressedButKeepsItsBorder)
{
    Host host(darkBackground(), SettingsTheme::dark(), 10);
    auto* button = host.hold(new ThemedButton(ThemedButton::Style::preset));
    button->setLabel({60, 30}, [](QPainter&, const QRectF&, const SettingsTheme&) {});
    host.adjustSize();
    QImage image = paint(host);
    const QPoint inside = button->mapTo(&host, QPoint(30, 15));
    const QPoint edge = button->mapTo(&host, QPoint(30, 0));

    EXPECT_EQ(button->scale(), 1);
    EXPECT_TRUE(near(image.pixelColor(inside), QColor::fromRgbF(0.1f, 0.1f, 0.1f)));  // secondary background
    EXPECT_TRUE(near(image.pixelColor(edge), QColor::fromRgbF(0.3f, 0.3f, 0.3f)));    // the border

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 15));
    image = paint(host);
    EXPECT_DOUBLE_EQ(button->scale(), 0.95);
    const QColor pressed = over(darkBackground(), QColor::fromRgbF(0.15f, 0.15f, 0.15f, 0.8f));
    EXPECT_TRUE(near(image.pixelColor(inside), pressed));
    // Shrunk about its centre: the border now lies 0.75 points further in.
    EXPECT_TRUE(near(image.pixelColor(button->mapTo(&host, QPoint(30, 1))), QColor::fromRgbF(0.3f, 0.3f, 0.3f), 30));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 15));
    EXPECT_EQ(button->scale(), 1);
}

TEST_F(Styles, TextFieldIsInsetByThePaddingOnEverySide)
{
    Host host(darkBackground(), std::nullopt, 0);
    auto* field = host.hold(new ThemedTextField);
    host.resize(300, host.sizeHint().height());
    paint(host);
    const QRect inner = field->lineEdit()->geometry();
    EXPECT_EQ(inner.left(), 12);
    EXPECT_EQ(inner.top(), 12);
    EXPECT_EQ(field->width() - inner.right() - 1, 12);
    EXPECT_EQ(field->height() - inner.bottom() - 1, 12);
    EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text), QColor(Qt::white));
    field->setPaddingScale(0.67, 0.33);
    host.layout()->activate();  // the window's minimum height follows the smaller padding
    host.resize(300, host.sizeHint().height());
    paint(host);
    EXPECT_EQ(field->lineEdit()->geometry().left(), 8);
    EXPECT_EQ(field->lineEdit()->geometry().top(), 4);
}

// Scroll bars in the theme instead of the desktop style's light track and
// arrow buttons: a thin handle in the text colour over the page itself.
TEST_F(Styles, ScrollBarsAreThinHandlesInTheThemesTextColourWithoutTrackOrArrows)
{
    const struct {
        const char* look;
        QColor background;
        SettingsTheme theme;
        QColor text;
    } looks[]{{"metallic", darkBackground(), SettingsTheme::metallic(), Qt::white},
              {"light", lightBackground(), SettingsTheme::light(), QColor(20, 20, 20)}};
    for (const auto& look : looks) {
        Host host(look.background, look.theme, 0);
        QPalette palette = host.palette();
        palette.setColor(QPalette::WindowText, look.text);
        palette.setColor(QPalette::Text, look.text);
        host.setPalette(palette);
        auto* area = host.hold(new QScrollArea);
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget;
        content->setFixedSize(100, 600);
        area->setWidget(content);
        content->setAutoFillBackground(false);
        applyThemedScrollBarStyle(*area);
        host.resize(140, 200);
        const QImage image =
            ondral::test::renderForGallery(host, QStringLiteral("SettingsKitUI-scrollbar-%1").arg(look.look));

        const QScrollBar* bar = area->verticalScrollBar();
        ASSERT_TRUE(bar->isVisibleTo(&host)) << look.look;
        EXPECT_EQ(bar->width(), 8) << look.look;
        const int x = bar->mapTo(&host, QPoint(bar->width() / 2, 0)).x();
        EXPECT_TRUE(near(image.pixelColor(x, 40), over(look.background, withOpacity(look.text, 0.3)), 4))
            << look.look << ": the handle at the top";
        for (const int y : {100, 190, 199})  // the track, and where an arrow button would be
            EXPECT_TRUE(near(image.pixelColor(x, y), look.background)) << look.look << " at " << y;
    }
}

class Duration : public WidgetTest {};

TEST_F(Styles, AThemedMessageBoxTakesItsWindowsColoursAndShowsItsTextsAsTyped)
{
    QWidget window;
    const QPalette dark = ondral::test::DarkHost::darkPalette();
    window.setPalette(dark);
    setSettingsTheme(window, SettingsTheme::dark());
    auto* page = new QWidget(&window);
    window.show();

    QPointer<QMessageBox> box = themedMessageBox(page, QMessageBox::Warning, QStringLiteral("Delete <b>R&D</b>?"),
                                                 QStringLiteral("<i>R&D</i> goes.\nFor good."));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->open();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isWindow());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(box->palette().color(QPalette::ButtonText), QColor(Qt::white));
    EXPECT_EQ(box->palette().color(QPalette::Highlight), SettingsTheme::dark().accentColor.resolve(dark));
    EXPECT_GE(box->width(), kReadableWidth);
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto* label = box->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(box->text(), QStringLiteral("Delete <b>R&D</b>?"));
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST_F(Duration, PresetsHighlightTheBoundMinutesAndWriteTheirValueAsItIs)
{
    Recorded<int> minutes(25);
    SettingsDurationPicker picker(QStringLiteral("Focus"), std::nullopt, minutes.binding(), ClosedRange<int>(20, 50));
    QStringList labels;
    for (const DurationPreset& preset : picker.presets())
        labels << preset.label;
    EXPECT_EQ(labels, (QStringList{"15m", "25m", "30m", "45m", "60m"}));
    EXPECT_EQ(picker.buttons().size(), 5);
    EXPECT_EQ(picker.buttons().first()->sizeHint(), QSize(44, 28));
    EXPECT_EQ(picker.selectedPreset(), 1);

    picker.buttons()[3]->click();
    EXPECT_EQ(minutes.writes, QList<int>{45});
    EXPECT_EQ(picker.selectedPreset(), 3);
    picker.buttons()[4]->click();  // outside the range: written unchanged
    picker.buttons()[4]->click();  // the same again: written again
    EXPECT_EQ(minutes.writes, (QList<int>{45, 60, 60}));

    minutes.state.setValue(20);
    EXPECT_EQ(picker.selectedPreset(), std::nullopt);

    SettingsDurationPicker none(QStringLiteral("Focus"), QStringLiteral("Minutes"), minutes.binding(),
                                ClosedRange<int>(0, 10), QList<DurationPreset>{});
    EXPECT_TRUE(none.buttons().isEmpty());
    EXPECT_EQ(none.range(), ClosedRange<int>(0, 10));
}

class Vertical : public WidgetTest {};

TEST_F(Vertical, CardsForTheCasesOrTheGivenOptions)
{
    Recorded<Quality> value(Quality::balanced);
    VerticalSegmentedControl<Quality> all(value.binding(), std::nullopt, {{Quality::fast, "hare"}},
                                          {{Quality::balanced, "Middle"}});
    ASSERT_EQ(all.cards().size(), 4);
    EXPECT_EQ(all.cards()[0].title, QStringLiteral("fast"));      // the raw value
    EXPECT_EQ(all.cards()[1].title, QStringLiteral("Middle"));
    EXPECT_EQ(all.cards()[0].symbol, QStringLiteral("hare"));
    EXPECT_EQ(all.cards()[2].symbol, std::nullopt);               // an empty tile
    EXPECT_EQ(all.selectedCard(), 1);

    VerticalSegmentedControl<Quality> some(value.binding(), QList<Quality>{Quality::custom, Quality::fast}, {}, {});
    ASSERT_EQ(some.cards().size(), 2);
    EXPECT_EQ(some.cards()[0].title, QStringLiteral("custom"));
    EXPECT_EQ(some.selectedCard(), std::nullopt);  // the selection is not among the options

    VerticalSegmentedControl<Quality> none(value.binding(), QList<Quality>{}, {}, {});
    EXPECT_EQ(none.heightForWidth(300), 24);  // only the padded row
}

TEST_F(Vertical, ClicksWriteTheCardsCaseAndTitlesStopAtTwoLines)
{
    Recorded<Quality> value(Quality::fast);
    Host host(darkBackground(), std::nullopt, 0);
    auto* control = host.hold(new VerticalSegmentedControl<Quality>(
        value.binding(), std::nullopt, {},
        {{Quality::custom, "A title much too long to fit on two lines of a narrow card in this row"}}));
    host.resize(400, host.heightForWidthOrHint(400));
    paint(host);
    EXPECT_EQ(control->tileRect(0).height(), 60);
    EXPECT_EQ(control->cardRect(0).left(), 12);
    EXPECT_EQ(control->cardRect(1).left() - control->cardRect(0).right(), 8);

    QTest::mouseClick(control, Qt::LeftButton, {}, control->cardRect(2).center().toPoint());
    QTest::mouseClick(control, Qt::LeftButton, {}, control->cardRect(2).center().toPoint());
    EXPECT_EQ(value.writes, (QList<Quality>{Quality::accurate, Quality::accurate}));
    QTest::keyClick(control, Qt::Key_Right);
    EXPECT_EQ(value.state.value(), Quality::custom);

    const QStringList lines = control->titleLines(3);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_EQ(control->titleLines(0), QStringList{"fast"});
}
