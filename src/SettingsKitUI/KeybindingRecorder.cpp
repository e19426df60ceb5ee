/*
 * Draws the shared key box and builds two shortcut rows on it: a fixed one (KeyBox inside
 * SettingsHotkeyRow) and a recording one. For the recording one, KeybindingRecorderModel holds all
 * the state: the shortcut-recording session, the timeout handle, the refusal text and the display
 * text. It emits changed() whenever the display text is set. RecorderKeyBox forwards key events to
 * the model only while it records, and re-reads the text and size on each changed().
 * KeybindingRecorder creates the model, hands it to the box by reference and then reparents it to
 * itself, so the row owns the model.
 */
#include "SettingsKitUI/KeybindingRecorder.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/KeyCodeMapping.h"
#include "SettingsKitUI/ThemedStyles.h"

#include "platform/PasteKeys.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

using ondral::platform::Scheduler;
using ondral::platform::ShortcutRecording;
using ondral::platform::TranslatedKeyEvent;
namespace KeyModifierFlags = ondral::platform::KeyModifierFlags;

namespace SettingsKitUI {

namespace {

// This matches the "Escape" entry at index 53 of the key-name table; it is tested before the name
// lookup, so Escape cancels whatever modifiers are held.
constexpr std::uint16_t kEscapeKeyCode = 53;

// The modifiers a keybinding shows, in the order it shows them.
const std::pair<std::uint64_t, const char*> kModifierSymbols[] = {
    {KeyModifierFlags::command, "\u2318"},
    {KeyModifierFlags::option, "\u2325"},
    {KeyModifierFlags::shift, "\u21E7"},
    {KeyModifierFlags::control, "\u2303"},
};

// Walks kModifierSymbols in its own order, so the symbols always come out as command, option,
// shift, control, whatever the bit layout; flag bits outside those four add nothing.
QStringList modifierSymbols(std::uint64_t flags)
{
    QStringList symbols;
    for (const auto& [flag, symbol] : kModifierSymbols) {
        if (flags & flag)
            symbols << QString::fromUtf8(symbol);
    }
    return symbols;
}

}  // namespace

namespace keyBox {

QSize size(const SettingsTheme& theme, const QString& text)
{
    return snugTextSize(theme, text);
}

// The fill is drawn with no pen so that only strokeInside draws the border, with the same corner
// radius as the fill; the text is centred on one line.
void paint(QPainter& painter, const QRectF& rect, const SettingsTheme& theme, const QString& text,
           const QColor& textColor, const QPen& border, const QPalette& palette)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primaryBackground.resolve(palette));
    painter.drawRoundedRect(rect, theme.cornerRadius, theme.cornerRadius);
    strokeInside(painter, rect, theme.cornerRadius, border);
    painter.setFont(theme.bodyFont);
    painter.setPen(textColor);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

}  // namespace keyBox

// A fixed size policy makes the row's layout give the box exactly its sizeHint, which follows the
// text.
KeyBox::KeyBox(const QString& text, QWidget* parent) : SettingsControl(parent), text_(text)
{
    setObjectName(QStringLiteral("keyBox"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyBox::sizeHint() const
{
    return keyBox::size(theme(), text_);
}

void KeyBox::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Colours are resolved on each paint, so a new theme or palette shows on the next repaint
    // without any cached state.
    keyBox::paint(p, QRectF(rect()), t, text_, color(t.secondaryText), QPen(color(t.borderColor), t.borderWidth),
                  palette());
}

// The content is always a KeyBox, which is what makes the static_cast in keyBox() hold.
SettingsHotkeyRow::SettingsHotkeyRow(const QString& title, const QString& description, const QString& shortcut,
                                     QWidget* parent)
    : SettingsRow(title, description, new KeyBox(shortcut), parent)
{
    setObjectName(QStringLiteral("SettingsHotkeyRow"));
    layout()->setContentsMargins(0, 4, 0, 4);
}

// displayText_ is set without emitting changed() because nothing can be connected yet during
// construction.
KeybindingRecorderModel::KeybindingRecorderModel(Binding<QString> keybinding, QObject* parent)
    : QObject(parent), keybinding_(std::move(keybinding)), scheduler_(&Scheduler::main())
{
    displayText_ = idleText();
}

// Cancelling here keeps the pending timeout callback, which captures this, from running after the
// model is gone.
KeybindingRecorderModel::~KeybindingRecorderModel()
{
    if (timeout_)
        timeout_->cancel();
}

void KeybindingRecorderModel::setScheduler(Scheduler& scheduler)
{
    scheduler_ = &scheduler;
}

QString KeybindingRecorderModel::idleText() const
{
    const QString keybinding = keybinding_.value();
    return keybinding.isEmpty() ? tr("Click to record") : keybinding;
}

void KeybindingRecorderModel::setDisplayText(const QString& text)
{
    displayText_ = text;
    emit changed();
}

void KeybindingRecorderModel::startRecording()
{
    // A session is begun only when none is held, so clicking while already recording keeps the one
    // session and only restarts the timeout.
    if (!recording_)
        recording_ = ShortcutRecording::shared().begin();
    // One timeout per recorder, started afresh: an earlier start's can never
    // end this recording.
    if (timeout_)
        timeout_->cancel();
    // The guard makes a callback that fires after recording has ended do nothing, rather than
    // overwrite the display text.
    timeout_ = scheduler_->after(kTimeout, [this] {
        if (isRecording())
            cancelRecording();
    });
    // Clearing the refusal keeps a reason from an earlier recording from coming back when the
    // modifiers are released.
    refusal_.clear();
    setDisplayText(tr("Recording..."));
}

// Emits nothing itself; resetting recording_ ends the session and so resumes the hot keys. Every
// caller follows with setDisplayText, and that emits changed() once isRecording() is already
// false.
void KeybindingRecorderModel::stopRecording()
{
    refusal_.clear();
    if (timeout_)
        timeout_->cancel();
    timeout_.reset();
    recording_.reset();
}

void KeybindingRecorderModel::cancelRecording()
{
    stopRecording();
    setDisplayText(idleText());
}

void KeybindingRecorderModel::handleKeyEvent(const TranslatedKeyEvent& event)
{
    if (!isRecording())
        return;
    // Escape is tested before the switch so it cancels even when modifiers are held with it.
    if (event.kind == TranslatedKeyEvent::Kind::KeyDown && event.keyCode == kEscapeKeyCode) {
        cancelRecording();
        return;
    }
    switch (event.kind) {
    case TranslatedKeyEvent::Kind::FlagsChanged: {
        // Letting go of the modifiers leaves the reason of a refusal in view.
        const QString preview = modifierPreview(event.modifierFlags);
        // After a paste key is refused, releasing all modifiers gives an empty preview and the
        // refusal stays in view; holding command again shows the command symbol followed by " + ".
        setDisplayText(preview.isEmpty() && !refusal_.isEmpty() ? refusal_ : preview);
        return;
    }
    case TranslatedKeyEvent::Kind::KeyDown: {
        // An event with no key code is handled like a key without a name.
        const QString name = event.keyCode ? KeyCodeMapping::keyName(*event.keyCode) : QString();
        if (name.isEmpty())
            return;  // a key without a name cannot be used: recording goes on
        // Paste keys are tested before anything is written, so the binding never takes one and the
        // session stays open.
        if (ondral::platform::pasteKeys::contains(*event.keyCode, event.modifierFlags)) {
            refusal_ = tr("This is a paste key, and Ondral pastes with it");
            setDisplayText(refusal_);
            return;  // recording goes on
        }
        const QString text = keybindingText(event.modifierFlags, name);
        // The binding is written before stopRecording, and the text is set after it, so listeners
        // of changed() see recording already over.
        keybinding_.setValue(text);
        stopRecording();
        setDisplayText(text);
        return;
    }
    case TranslatedKeyEvent::Kind::KeyUp:
        return;
    }
}

QString KeybindingRecorderModel::modifierPreview(std::uint64_t modifierFlags)
{
    const QStringList symbols = modifierSymbols(modifierFlags);
    // With command and shift held this gives the two symbols joined by a space plus " + "; with no
    // flags it returns empty text, which handleKeyEvent relies on to show a refusal.
    return symbols.isEmpty() ? QString() : symbols.join(QLatin1Char(' ')) + QStringLiteral(" + ");
}

QString KeybindingRecorderModel::keybindingText(std::uint64_t modifierFlags, const QString& keyName)
{
    // The key name is appended after the modifier symbols: command and shift with "K" gives the
    // two symbols then "K", space-separated; with no modifiers the result is just "K".
    return (modifierSymbols(modifierFlags) << keyName).join(QLatin1Char(' '));
}

// The box keeps only a reference, so the model must outlive it.
RecorderKeyBox::RecorderKeyBox(KeybindingRecorderModel& model, QWidget* parent)
    : PaintedButton(parent), model_(model)
{
    setObjectName(QStringLiteral("keyBox"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(model_.displayText());
    // updateGeometry is needed because sizeHint follows the display text, so a longer text must
    // reach the layout.
    connect(&model_, &KeybindingRecorderModel::changed, this, [this] {
        setText(model_.displayText());
        updateGeometry();
        update();
    });
    // Taking focus after starting makes the following key events reach event() on this box.
    connect(this, &QAbstractButton::clicked, this, [this] {
        model_.startRecording();
        setFocus(Qt::OtherFocusReason);
    });
}

QSize RecorderKeyBox::sizeHint() const
{
    return keyBox::size(settingsTheme(*this), model_.displayText());
}

bool RecorderKeyBox::event(QEvent* event)
{
    // Only while recording are keys diverted; otherwise Space and Return reach the button as usual
    // and start a recording through clicked.
    if (model_.isRecording()) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Application shortcuts (and Escape closing a dialog) give way.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Taken here, before Tab and Backtab could move the focus.
            model_.handleKeyEvent(ondral::platform::translateKeyEvent(static_cast<QKeyEvent&>(*event)));
            event->accept();
            return true;
        default:
            break;
        }
    }
    return PaintedButton::event(event);
}

void RecorderKeyBox::keyPressEvent(QKeyEvent* event)
{
    // The repeats of the key that was just recorded must not start another recording.
    if (event->isAutoRepeat()) {
        // Ignoring the event lets it propagate to the parent instead of reaching the button, so
        // the repeat cannot click it.
        event->ignore();
        return;
    }
    PaintedButton::keyPressEvent(event);
}

void RecorderKeyBox::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = settingsTheme(*this);
    const QPalette& pal = palette();
    const QColor accent = t.accentColor.resolve(pal);
    const bool recording = model_.isRecording();
    // While recording, the border is a 2-pixel accent line; otherwise the border colour moves
    // toward half-opaque accent as the hover progress goes from 0 to 1.
    const QPen border = recording ? QPen(accent, 2)
                                  : QPen(mix(t.borderColor.resolve(pal), withOpacity(accent, 0.5), hoverProgress()),
                                         t.borderWidth);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    keyBox::paint(p, bounds, t, model_.displayText(), recording ? accent : t.secondaryText.resolve(pal), border, pal);
    // The focus ring is skipped while recording, when the accent border already marks the box.
    if (showsFocusRing() && !recording)
        paintFocusRing(p, bounds, t.cornerRadius, accent);
}

void RecorderKeyBox::hideEvent(QHideEvent* event)
{
    // A recorder nobody sees stops recording, so the hot keys come back at once.
    if (model_.isRecording())
        model_.cancelRecording();
    PaintedButton::hideEvent(event);
}

// The model is created without a parent; the delegated constructor reparents it to the row.
KeybindingRecorder::KeybindingRecorder(const QString& title, const QString& description,
                                       Binding<QString> keybinding, QWidget* parent)
    : KeybindingRecorder(title, description, new KeybindingRecorderModel(std::move(keybinding)), parent)
{
}

KeybindingRecorder::KeybindingRecorder(const QString& title, const QString& description,
                                       KeybindingRecorderModel* model, QWidget* parent)
    : SettingsRow(title, description, new RecorderKeyBox(*model), parent), model_(model)
{
    setObjectName(QStringLiteral("KeybindingRecorder"));
    // Reparenting makes the row own the model, so it is deleted with the row.
    model_->setParent(this);
    layout()->setContentsMargins(0, 4, 0, 4);
}

}  // namespace SettingsKitUI
