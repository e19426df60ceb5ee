#include "Fixtures.h"

#include "SettingsKitUI/DurationPicker.h"
#include "SettingsKitUI/MenuPicker.h"
#include "SettingsKitUI/SegmentedPicker.h"
#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "SettingsKitUI/VerticalSegmentedControl.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SettingsView.h"
#include "support/Gallery.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;
using ondral::test::renderForGallery;

namespace {

// The two looks every control is shown in: the library's default (white on
// a dark window) and the desktop's own light colours.
struct Look {
    const char* suffix;
    QColor background;
    SettingsTheme theme;
};
const Look kLooks[] = {{"metallic", darkBackground(), SettingsTheme::metallic()},
                       {"light", lightBackground(), SettingsTheme::light()}};

QPalette paletteFor(const Look& look)
{
    QPalette palette;
    if (QLatin1String(look.suffix) == QLatin1String("metallic")) {
        palette.setColor(QPalette::Window, look.background);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(40, 42, 48));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(52, 54, 60));
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    } else {
        palette.setColor(QPalette::Window, look.background);
        palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, QColor(20, 20, 20));
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    }
    return palette;
}

QString name(const QString& what, const Look& look)
{
    return QStringLiteral("SettingsKitUI-%1-%2").arg(what, QLatin1String(look.suffix));
}

// A host in the look, with `width` and the height its content asks for.
std::unique_ptr<Host> hostFor(const Look& look, int margin = 16)
{
    auto host = std::make_unique<Host>(look.background, look.theme, margin);
    host->setPalette(paletteFor(look));
    return host;
}

void render(Host& host, int width, const QString& galleryName)
{
    host.resize(width, host.heightForWidthOrHint(width));
    const QImage image = renderForGallery(host, galleryName);
    EXPECT_FALSE(image.isNull()) << galleryName.toStdString();
}

std::shared_ptr<Configuration> applicationSections()
{
    return std::make_shared<Configuration>(QList<Section>{{"general", "General", "gear"},
                                                          {"vocabulary", "Vocabulary", "textformat.alt"},
                                                          {"transcription", "Transcription", "waveform"},
                                                          {"audio", "Audio", "mic"},
                                                          {"shortcuts", "Shortcuts", "keyboard"},
                                                          {"about", "About", "info.circle"}});
}

}  // namespace

class Gallery : public WidgetTest {};

TEST_F(Gallery, GroupAndRows)
{
    for (const Look& look : kLooks) {
        State<bool> on(true), off(false);
        auto host = hostFor(look);
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(16);
        stack->addWidget(new SettingsToggle(QStringLiteral("Launch at login"),
                                            QStringLiteral("Start Ondral when you log in"), on.binding()));
        stack->addWidget(new SettingsToggle(QStringLiteral("Show in menu bar"), std::nullopt, off.binding()));
        auto* value = new QLabel(QStringLiteral("1.4.2"));
        value->setObjectName(QStringLiteral("value"));
        stack->addWidget(new SettingsRow(QStringLiteral("Version"),
                                         QStringLiteral("A longer description that wraps onto a second line when the "
                                                        "row is narrow, with the control kept at the trailing edge."),
                                         value));
        host->hold(new SettingsGroup(QStringLiteral("Startup"), content));
        auto* vertical = new QLabel(QStringLiteral("(control below the texts)"));
        host->hold(new VerticalSettingsRow(QStringLiteral("Language"), QStringLiteral("The language you speak"),
                                           vertical));
        render(*host, 460, name(QStringLiteral("group"), look));
    }
}

TEST_F(Gallery, Toggle)
{
    for (const Look& look : kLooks) {
        for (const bool isOn : {true, false}) {
            State<bool> value(isOn);
            auto host = hostFor(look);
            host->hold(new ToggleSwitch(value.binding()));
            render(*host, 80, name(isOn ? QStringLiteral("toggle-on") : QStringLiteral("toggle-off"), look));
        }
    }
    State<bool> on(true);
    auto host = hostFor(kLooks[0]);
    host->hold(new ToggleSwitch(on.binding()))->setToggleStyle(MetallicToggleStyle{QColor(255, 149, 0)});
    render(*host, 80, QStringLiteral("SettingsKitUI-toggle-on-metallicstyle"));
}

TEST_F(Gallery, Shell)
{
    for (const Look& look : kLooks) {
        State<bool> on(true);
        auto builder = [&](const SettingsKit::AnySettingsSection& section) -> QWidget* {
            auto* page = new QWidget;
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new SettingsGroup(
                section.title(), new SettingsToggle(QStringLiteral("Enable"), QStringLiteral("A setting of this page"),
                                                   on.binding())));
            return page;
        };
        auto host = hostFor(look, 0);
        host->setFixedSize(800, 500);
        auto* view = host->hold(new SettingsView(applicationSections(), builder));
        view->selectSection(QStringLiteral("transcription"));
        const QImage image = renderForGallery(*host, name(QStringLiteral("shell"), look));
        EXPECT_FALSE(image.isNull());
    }
}

namespace {

void hoverAt(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

}  // namespace

TEST_F(Gallery, SegmentedPicker)
{
    for (const Look& look : kLooks) {
        Recorded<Quality> value(Quality::balanced);
        auto host = hostFor(look);
        auto* picker = host->hold(new SegmentedPicker<Quality>(value.binding()));
        render(*host, 460, name(QStringLiteral("segmented"), look));
        hoverAt(picker, QPoint(300, 20));
        render(*host, 460, name(QStringLiteral("segmented-hover"), look));
        QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(20, 20));
        render(*host, 460, name(QStringLiteral("segmented-dragging"), look));
        QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(20, 20));
    }
}

TEST_F(Gallery, MenuPicker)
{
    for (const Look& look : kLooks) {
        Recorded<Quality> value(Quality::accurate);
        auto host = hostFor(look);
        auto* menu = host->hold(new MenuPicker<Quality>(value.binding()));
        render(*host, 300, name(QStringLiteral("menu-closed"), look));
        menu->setExpanded(true);
        host->layout()->activate();
        render(*host, 300, name(QStringLiteral("menu-open"), look));
        hoverAt(menu, menu->rowRect(1).center().toPoint());
        render(*host, 300, name(QStringLiteral("menu-open-hover"), look));
    }
}

TEST_F(Gallery, SettingsPicker)
{
    for (const Look& look : kLooks) {
        for (const PickerStyle style : {PickerStyle::segmented, PickerStyle::menu}) {
            Recorded<Quality> value(Quality::fast);
            auto host = hostFor(look);
            host->hold(new SettingsPicker<Quality>(QStringLiteral("Transcription quality"),
                                                   QStringLiteral("Faster or more accurate"), value.binding(), style,
                                                   SymbolMap<Quality>{{Quality::custom, "gear"}}));
            render(*host, 460,
                   name(style == PickerStyle::menu ? QStringLiteral("picker-menu") : QStringLiteral("picker-segmented"),
                        look));
        }
    }
}

TEST_F(Gallery, DurationPicker)
{
    for (const Look& look : kLooks) {
        Recorded<int> minutes(30);
        auto host = hostFor(look);
        host->hold(new SettingsDurationPicker(QStringLiteral("Session length"),
                                              QStringLiteral("How long a focus session lasts"), minutes.binding(),
                                              ClosedRange<int>(15, 60)));
        render(*host, 420, name(QStringLiteral("duration"), look));
    }
}

TEST_F(Gallery, VerticalSegmentedControl)
{
    // Its cards are drawn in fixed whites, for a dark window; the theme gives only the margin.
    Recorded<Quality> value(Quality::balanced);
    auto host = hostFor(kLooks[0]);
    auto* control = host->hold(new VerticalSegmentedControl<Quality>(
        value.binding(), std::nullopt,
        {{Quality::fast, "hare"}, {Quality::balanced, "slider.horizontal.below.square.and.square.filled"},
         {Quality::accurate, "waveform"}},
        {{Quality::fast, "Fast"}, {Quality::balanced, "Balanced"}, {Quality::accurate, "Accurate"},
         {Quality::custom, "A custom setting with a title too long for two lines of its card"}}));
    render(*host, 460, QStringLiteral("SettingsKitUI-vertical"));
    hoverAt(control, control->cardRect(2).center().toPoint());
    render(*host, 460, QStringLiteral("SettingsKitUI-vertical-hover"));
}

TEST_F(Gallery, ThemedStyles)
{
    for (const Look& look : kLooks) {
        auto host = hostFor(look);
        auto* row = new QWidget;
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(12);
        const std::pair<ThemedButton::Style, const char*> styles[] = {{ThemedButton::Style::primary, "Primary"},
                                                                      {ThemedButton::Style::secondary, "Secondary"},
                                                                      {ThemedButton::Style::preset, "Preset"}};
        ThemedButton* pressed = nullptr;
        for (const auto& [style, text] : styles) {
            auto* button = new ThemedButton(style);
            const bool onAccent = style == ThemedButton::Style::primary;
            button->setLabel({96, 32}, [text = QString::fromLatin1(text), button, onAccent](
                                           QPainter& p, const QRectF& rect, const SettingsTheme& theme) {
                p.setFont(theme.bodyFont);
                p.setPen(onAccent ? QColor(Qt::white) : theme.primaryText.resolve(button->palette()));
                p.drawText(rect, Qt::AlignCenter, text);
            });
            buttons->addWidget(button);
            pressed = button;
        }
        buttons->addStretch(1);
        host->hold(row);
        auto* field = host->hold(new ThemedTextField);
        field->lineEdit()->setText(QStringLiteral("Text in a themed field"));
        auto* combo = host->hold(new QComboBox);
        combo->addItems({QStringLiteral("Menu choice"), QStringLiteral("Other")});
        applyThemedPickerStyle(*combo);
        auto* slider = host->hold(new QSlider(Qt::Horizontal));
        slider->setValue(60);
        applyThemedSliderStyle(*slider);
        render(*host, 420, name(QStringLiteral("styles"), look));
        QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(48, 16));
        render(*host, 420, name(QStringLiteral("styles-preset-pressed"), look));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(48, 16));
    }
}
