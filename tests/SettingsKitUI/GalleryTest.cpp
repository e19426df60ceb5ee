/*
 * Renders each SettingsKitUI control into named gallery images for visual inspection. Most tests
 * repeat over the two looks in kLooks: hostFor builds a Host carrying the look's theme and a
 * matching palette, the test places controls in it with hold, and render sizes the host to its
 * content and writes the image. Some tests then drive pointer or key input, or change a control's
 * state, and render again to capture hover, pressed, dragging, open or recording states. They undo
 * that state afterwards where they can. Since every test derives from WidgetTest, animations jump
 * to their end, so each image shows a settled state.
 */
#include "Fixtures.h"

#include "SettingsKitUI/DurationPicker.h"
#include "SettingsKitUI/KeybindingRecorder.h"
#include "SettingsKitUI/SettingsSlider.h"
#include "SettingsKitUI/SettingsStepper.h"
#include "SettingsKitUI/SettingsTextField.h"
#include "SettingsKitUI/SettingsWindowManager.h"
#include "SettingsKitUI/ThemePicker.h"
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
    // Appended to each gallery name to tell the two renderings of a control apart.
    const char* suffix;
    QColor background;
    SettingsTheme theme;
};
// Index 0 is the metallic look, which the tests that render only one look pick explicitly.
const Look kLooks[] = {{"metallic", darkBackground(), SettingsTheme::metallic()},
                       {"light", lightBackground(), SettingsTheme::light()}};

// The palette is chosen by comparing the suffix text, so a new look needs a matching branch here.
// Metallic gets white text on dark bases and buttons. Light gets near-black text on white and
// leaves Button and ButtonText at QPalette's defaults. Both use the same blue highlight.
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
    // For example, "group" in the metallic look gives "SettingsKitUI-group-metallic".
    return QStringLiteral("SettingsKitUI-%1-%2").arg(what, QLatin1String(look.suffix));
}

// A host in the look, with `width` and the height its content asks for.
std::unique_ptr<Host> hostFor(const Look& look, int margin = 16)
{
    // The Host constructor applies the look's theme, and its margin defaults to 16; Shell passes 0
    // so the view fills the window.
    auto host = std::make_unique<Host>(look.background, look.theme, margin);
    // The palette is set after construction, so controls see both the theme and the desktop
    // colours of the look.
    host->setPalette(paletteFor(look));
    return host;
}

void render(Host& host, int width, const QString& galleryName)
{
    // Only the width is fixed; the height comes from heightForWidthOrHint, so a host that grows
    // (an open menu, wrapped text) is resized to fit before each capture.
    host.resize(width, host.heightForWidthOrHint(width));
    const QImage image = renderForGallery(host, galleryName);
    // Checks only that an image was produced; the pixels are left for someone to look at.
    EXPECT_FALSE(image.isNull()) << galleryName.toStdString();
}

// Six sidebar entries with ids, titles and symbol names. Each call makes a fresh configuration.
// Shell selects "transcription" from it by id.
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
        // The states are declared before host, so host and the widgets it owns are destroyed first
        // and no binding outlives its state.
        State<bool> on(true), off(false);
        auto host = hostFor(look);
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(16);
        // The first toggle has a description; the second passes std::nullopt, so the gallery shows
        // a row with and without one.
        stack->addWidget(new SettingsToggle(QStringLiteral("Launch at login"),
                                            QStringLiteral("Start Ondral when you log in"), on.binding()));
        stack->addWidget(new SettingsToggle(QStringLiteral("Show in menu bar"), std::nullopt, off.binding()));
        auto* value = new QLabel(QStringLiteral("1.4.2"));
        value->setObjectName(QStringLiteral("value"));
        // A row with a plain QLabel as its trailing control and a long description, rendered at a
        // width of 460.
        stack->addWidget(new SettingsRow(QStringLiteral("Version"),
                                         QStringLiteral("A longer description that wraps onto a second line when the "
                                                        "row is narrow, with the control kept at the trailing edge."),
                                         value));
        // The three rows sit inside one group, while the vertical row is placed in the host
        // directly, below that group.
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
        // Each state gets its own host and ToggleSwitch, so the on and off images never share a
        // widget.
        for (const bool isOn : {true, false}) {
            State<bool> value(isOn);
            auto host = hostFor(look);
            host->hold(new ToggleSwitch(value.binding()));
            render(*host, 80, name(isOn ? QStringLiteral("toggle-on") : QStringLiteral("toggle-off"), look));
        }
    }
    State<bool> on(true);
    auto host = hostFor(kLooks[0]);
    // hold returns the switch it placed, so the metallic toggle style with an orange accent is set
    // on it in the same statement.
    host->hold(new ToggleSwitch(on.binding()))->setToggleStyle(MetallicToggleStyle{QColor(255, 149, 0)});
    render(*host, 80, QStringLiteral("SettingsKitUI-toggle-on-metallicstyle"));
    State<bool> off(false);
    auto disabledHost = hostFor(kLooks[0]);
    // A disabled off switch in the metallic look, rendered under its own name.
    disabledHost->hold(new ToggleSwitch(off.binding()))->setEnabled(false);
    render(*disabledHost, 80, QStringLiteral("SettingsKitUI-toggle-off-disabled"));
}

TEST_F(Gallery, Shell)
{
    for (const Look& look : kLooks) {
        State<bool> on(true);
        // The view calls this builder for each section it shows. Every page holds one group titled
        // after its section, with a toggle bound to on, which the lambda captures by reference.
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
        // The fixed size sets the window; hold is called without a width, so it does not resize
        // the host.
        host->setFixedSize(800, 500);
        auto* view = host->hold(new SettingsView(applicationSections(), builder));
        // Selected before the render, so the image shows the third entry's page and its sidebar
        // selection.
        view->selectSection(QStringLiteral("transcription"));
        const QImage image = renderForGallery(*host, name(QStringLiteral("shell"), look));
        EXPECT_FALSE(image.isNull());
    }
}

namespace {

// Moves the pointer with no button held, sent straight to the widget. It differs from dragTo,
// which reports the left button as down.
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
        // The pointer at x = 300 of a 460-wide host, captured as the hover image.
        hoverAt(picker, QPoint(300, 20));
        render(*host, 460, name(QStringLiteral("segmented-hover"), look));
        // Pressed on the first segment at x = 20 and rendered while still held, giving the
        // dragging image.
        QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(20, 20));
        render(*host, 460, name(QStringLiteral("segmented-dragging"), look));
        // Released at the same point after the last render, so no image shows the outcome of the
        // click.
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
        // Opening changes the picker's size, so the layout is activated before render measures the
        // host's new height.
        menu->setExpanded(true);
        host->layout()->activate();
        render(*host, 300, name(QStringLiteral("menu-open"), look));
        // Hovers the centre of row 1, the second row of the open list.
        hoverAt(menu, menu->rowRect(1).center().toPoint());
        render(*host, 300, name(QStringLiteral("menu-open-hover"), look));
    }
}

TEST_F(Gallery, SettingsPicker)
{
    for (const Look& look : kLooks) {
        // Each look renders the picker in both styles, each with its own state and host.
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
    // Rendered only in the metallic look.
    auto host = hostFor(kLooks[0]);
    // No symbol is mapped for custom; custom is given a long title instead, so the render shows
    // how a card copes with a title that overflows.
    auto* control = host->hold(new VerticalSegmentedControl<Quality>(
        value.binding(), std::nullopt,
        {{Quality::fast, "hare"}, {Quality::balanced, "slider.horizontal.below.square.and.square.filled"},
         {Quality::accurate, "waveform"}},
        {{Quality::fast, "Fast"}, {Quality::balanced, "Balanced"}, {Quality::accurate, "Accurate"},
         {Quality::custom, "A custom setting with a title too long for two lines of its card"}}));
    render(*host, 460, QStringLiteral("SettingsKitUI-vertical"));
    // Hovers the centre of card 2, the third card.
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
        // Reassigned on each pass of the loop, so it ends on the last style listed, the preset
        // button, which is pressed below.
        ThemedButton* pressed = nullptr;
        for (const auto& [style, text] : styles) {
            auto* button = new ThemedButton(style);
            const bool onAccent = style == ThemedButton::Style::primary;
            // The label painter draws at 96 by 32. The primary button's text is white on the
            // accent; the others use the theme's primary text, resolved against the button's
            // palette when painted.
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
        // The themed picker and slider styles are applied to stock Qt widgets, which this render
        // shows beside the library's own controls.
        applyThemedPickerStyle(*combo);
        auto* slider = host->hold(new QSlider(Qt::Horizontal));
        slider->setValue(60);
        applyThemedSliderStyle(*slider);
        render(*host, 420, name(QStringLiteral("styles"), look));
        // (48, 16) is the centre of the 96 by 32 label, so the press lands inside the preset
        // button.
        QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(48, 16));
        render(*host, 420, name(QStringLiteral("styles-preset-pressed"), look));
        // Released after the pressed image, so the button does not stay down.
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(48, 16));
    }
}

TEST_F(Gallery, Sliders)
{
    const std::pair<SliderStyle, const char*> styles[] = {
        {SliderStyle::modern, "slider-modern"}, {SliderStyle::compact, "slider-compact"},
        {SliderStyle::minimal, "slider-minimal"}};
    for (const Look& look : kLooks) {
        for (const auto& [style, what] : styles) {
            // Volume 0.35 sits in 0 to 1 with steps of 0.05 and "%". Speed 1.25 sits in 0.5 to 2
            // with steps of 0.25 and "x".
            State<double> volume(0.35), speed(1.25);
            auto host = hostFor(look);
            // Set on the host before the sliders are placed in it, so each image shows the style
            // selected for that pass.
            setSettingsSliderConfiguration(*host, SettingsSliderConfiguration{false, true, style});
            auto* slider = host->hold(new SettingsSlider<double>(
                QStringLiteral("Input volume"), QStringLiteral("How loud the microphone is recorded"),
                volume.binding(), ClosedRange<double>(0, 1), 0.05, QStringLiteral("%"), std::nullopt, 2));
            host->hold(new SettingsSlider<double>(QStringLiteral("Playback speed"), std::nullopt, speed.binding(),
                                                  ClosedRange<double>(0.5, 2), 0.25, QStringLiteral("x"),
                                                  std::nullopt, 2));
            render(*host, 520, name(QString::fromLatin1(what), look));
            ValueTrack* track = slider->track();
            // Pressed at 80 percent of the track's width and half its height, then rendered while
            // held to capture the dragging image.
            press(track, {track->width() * 0.8, track->height() / 2.0});
            render(*host, 520, name(QString::fromLatin1(what) + QStringLiteral("-dragging"), look));
            release(track, {track->width() * 0.8, track->height() / 2.0});
        }
    }
}

TEST_F(Gallery, Stepper)
{
    for (const Look& look : kLooks) {
        // The first stepper runs from 0 to 1000 in steps of 50 ms from 300. The second is left at
        // its default step and has no description.
        State<int> delay(300), count(0);
        auto host = hostFor(look);
        auto* stepper = host->hold(new SettingsStepper(QStringLiteral("Paste delay"),
                                                       QStringLiteral("Wait before pasting the text"), delay.binding(),
                                                       ClosedRange<int>(0, 1000), 50, QStringLiteral("ms")));
        host->hold(
            new SettingsStepper(QStringLiteral("Retries"), std::nullopt, count.binding(), ClosedRange<int>(0, 5)));
        render(*host, 520, name(QStringLiteral("stepper"), look));
        StepperButton* plus = stepper->incrementButton();
        // The enter event comes first, so the button is hovered as well as pressed in the image.
        enter(plus);
        press(plus, QRectF(plus->rect()).center());
        render(*host, 520, name(QStringLiteral("stepper-pressed"), look));
        // Released at (-50, -50), a point outside the button, before the pointer leaves it.
        release(plus, {-50, -50});
        leave(plus);
        StepperTrack* track = stepper->track();
        // A press at (90, 16) on the track, rendered while held as the dragging image.
        press(track, {90, 16});
        render(*host, 520, name(QStringLiteral("stepper-dragging"), look));
        release(track, {90, 16});
    }
}

TEST_F(Gallery, TextField)
{
    for (const Look& look : kLooks) {
        // The trailing underscore keeps a local named name from hiding the name() helper called
        // below.
        State<QString> name_{QString()}, key(QStringLiteral("sk-0123456789"));
        auto host = hostFor(look);
        host->hold(new SettingsTextField(QStringLiteral("Display name"), QStringLiteral("Shown in the menu"),
                                         QStringLiteral("Your name"), name_.binding()));
        auto* paste = new ThemedButton(ThemedButton::Style::secondary);
        // The painter captures paste so the pen can resolve the theme's text colour against that
        // button's palette.
        paste->setLabel({64, 30}, [paste](QPainter& p, const QRectF& rect, const SettingsTheme& theme) {
            p.setFont(theme.bodyFont);
            p.setPen(theme.primaryText.resolve(paste->palette()));
            p.drawText(rect, Qt::AlignCenter, QStringLiteral("Paste"));
        });
        // The second field takes the paste button as an extra widget, placed with the field in the
        // row.
        host->hold(new SettingsTextField(QStringLiteral("API key"), std::nullopt, QStringLiteral("Key"),
                                         key.binding(), true, 200.0, paste));
        render(*host, 520, name(QStringLiteral("textfield"), look));
    }
}

TEST_F(Gallery, ShortcutRows)
{
    for (const Look& look : kLooks) {
        State<QString> empty{QString()}, set(QStringLiteral("⌥ Space"));
        auto host = hostFor(look);
        // A row that only shows a fixed shortcut text, with no binding.
        host->hold(new SettingsHotkeyRow(QStringLiteral("Cycle presets"), QStringLiteral("Switches to the next preset"),
                                         QStringLiteral("⌘ ⇧ P")));
        auto* idle = host->hold(new KeybindingRecorder(QStringLiteral("Push to talk"),
                                                       QStringLiteral("Hold to dictate"), empty.binding()));
        auto* recorder = host->hold(new KeybindingRecorder(QStringLiteral("Toggle dictation"),
                                                           QStringLiteral("Start or stop"), set.binding()));
        render(*host, 460, name(QStringLiteral("recorder"), look));
        // Hovers the key box of the recorder whose binding is empty.
        enter(idle->keyBox());
        render(*host, 460, name(QStringLiteral("recorder-hover"), look));
        leave(idle->keyBox());
        // The recording state is entered through the model, with no click.
        recorder->model().startRecording();
        render(*host, 460, name(QStringLiteral("recorder-recording"), look));
        // A lone Meta key press with no modifier flags, sent to the key box while recording.
        QKeyEvent command(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier);
        QCoreApplication::sendEvent(recorder->keyBox(), &command);
        render(*host, 460, name(QStringLiteral("recorder-modifiers"), look));
        // Cancelled so the recorder leaves the recording state.
        recorder->model().cancelRecording();
    }
}

TEST_F(Gallery, ThemeRows)
{
    for (const Look& look : kLooks) {
        ThemeManager manager;
        auto host = hostFor(look);
        auto* picker = host->hold(new SettingsThemePicker(manager));
        host->hold(new SettingsThemeExporter(manager));
        render(*host, 520, name(QStringLiteral("theme-rows"), look));
        // Clicks the third option; the image after it is named for the dark preset.
        picker->options().at(2)->click();
        render(*host, 520, name(QStringLiteral("theme-rows-dark-chosen"), look));
    }
    // The managed subtree switching to the chosen preset.
    ThemeManager manager;
    auto host = hostFor(kLooks[0]);
    new ThemeManagerModifier(*host, manager);
    State<bool> on(true);
    host->hold(new SettingsGroup(QStringLiteral("Appearance"), new SettingsThemePicker(manager)));
    host->hold(new SettingsToggle(QStringLiteral("Reduce motion"), std::nullopt, on.binding()));
    // Switched after everything is placed, so the render shows the subtree under the chosen dark
    // preset.
    manager.setThemeType(ThemeType::dark);
    render(*host, 520, QStringLiteral("SettingsKitUI-theme-managed-dark"));
}

TEST_F(Gallery, SettingsWindow)
{
    SettingsWindowManager manager;
    State<bool> on(true);
    State<double> volume(0.5);
    // The window builds a page for each section through this builder, each with a toggle and a
    // one-decimal level slider bound to on and volume.
    manager.show(applicationSections(), [&](const SettingsKit::AnySettingsSection& section) -> QWidget* {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* rows = new QWidget;
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->addWidget(new SettingsToggle(QStringLiteral("Enable"), QStringLiteral("A setting of this page"),
                                                 on.binding()));
        rowsLayout->addWidget(new SettingsSlider<double>(QStringLiteral("Level"), std::nullopt, volume.binding(),
                                                         ClosedRange<double>(0, 1), 0.1, std::nullopt, std::nullopt,
                                                         1));
        layout->addWidget(new SettingsGroup(section.title(), rows));
        layout->addStretch(1);
        return page;
    });
    SettingsWindow* window = manager.settingsWindow();
    // Fails the test here if show() produced no window.
    ASSERT_NE(window, nullptr);
    // No theme is set on the window: the pages draw with the default metallic
    // theme, meant for a dark window.
    window->setPalette(paletteFor(kLooks[0]));
    // The window is rendered directly instead of through a Host.
    const QImage image = renderForGallery(*window, QStringLiteral("SettingsKitUI-window"));
    EXPECT_FALSE(image.isNull());
}
