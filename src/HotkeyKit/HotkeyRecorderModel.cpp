/*
 * Drives one recording at a time for a hot key that is read through the getter and stored through
 * the setter. start opens a ShortcutRecording session and a timeout. handleKeyEvent turns modifier
 * changes into display text and turns a key pressed with a modifier into the bound hot key.
 * endRecording drops the session and the timer. Each step rewrites displayText_, refusal_ or
 * recordingModifiers_ before it emits changed, and lastHotkey_ keeps hotkeyChanged from signalling
 * an equal value.
 */
#include "HotkeyKit/HotkeyRecorderModel.h"

#include "HotkeyKit/HotkeyValidator.h"

#include <QStringList>

namespace HotkeyKit {

HotkeyRecorderModel::HotkeyRecorderModel(Getter hotkey, Setter setHotkey, QString placeholder, bool isEnabled,
                                         ondral::platform::Scheduler& scheduler,
                                         ondral::platform::ShortcutRecording& recording, QObject* parent)
    : QObject(parent),
      hotkey_(std::move(hotkey)),
      setHotkey_(std::move(setHotkey)),
      placeholder_(std::move(placeholder)),
      isEnabled_(isEnabled),
      scheduler_(scheduler),
      shortcutRecording_(recording),
      lastHotkey_(hotkey_())
{
    // The first text is the bound hot key's labels, or the placeholder when the getter returns
    // none.
    displayText_ = restingText();
}

HotkeyRecorderModel::~HotkeyRecorderModel()
{
    // The scheduled timeout captures this, so it is cancelled before the model goes away.
    if (timeout_)
        timeout_->cancel();
}

QString HotkeyRecorderModel::restingText() const
{
    const std::optional<Hotkey> current = hotkey_();
    return current ? current->keyLabels() : placeholder_;
}

void HotkeyRecorderModel::start()
{
    if (!isEnabled_)
        return;
    // A second click while recording keeps the open session and only restarts the timer and the
    // prompt.
    if (!recording_)
        recording_ = shortcutRecording_.begin();
    recordingModifiers_ = {};
    refusal_.clear();
    // Only one timeout is ever pending; the isRecording check covers a timeout that fires after
    // endRecording.
    if (timeout_)
        timeout_->cancel();
    timeout_ = scheduler_.after(timeout, [this] {
        if (isRecording())
            cancelRecording();
    });
    displayText_ = kRecordingPrompt;
    emit changed();
}

void HotkeyRecorderModel::endRecording()
{
    if (timeout_) {
        timeout_->cancel();
        timeout_.reset();
    }
    recordingModifiers_ = {};
    refusal_.clear();
    // Resetting the session resumes the global hot keys, and from then on isRecording is false.
    recording_.reset();
}

void HotkeyRecorderModel::cancelRecording()
{
    endRecording();
    displayText_ = restingText();
    emit changed();
}

void HotkeyRecorderModel::handleKeyEvent(const RecorderKeyEvent& event)
{
    if (!isRecording())
        return;
    if (event.keyCode == escapeKeyCode) {
        cancelRecording();
        return;
    }
    // Bits outside the mask are dropped, so they never count as a held modifier.
    const EventModifierFlags held{event.modifierFlags.rawValue & recordedModifierMask};
    switch (event.type) {
    case RecorderKeyEvent::Type::FlagsChanged:
        recordingModifiers_ = held;
        // With nothing held, a refusal stays on screen: after "R alone is not a shortcut…",
        // releasing the keys keeps that reason, and pressing Shift then shows "Shift+".
        displayText_ = held.rawValue == 0 && !refusal_.isEmpty() ? refusal_ : heldModifierText(held);
        emit changed();
        return;
    case RecorderKeyEvent::Type::KeyDown: {
        const std::optional<KeyCode> key = KeyCode::fromRawValue(event.keyCode);
        // A code with no KeyCode is ignored, and recording goes on.
        if (!key)
            return;
        if (held.rawValue == 0) {
            // A key alone would be taken from every application: said, not stored.
            return refuse(QStringLiteral("%1 alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it")
                              .arg(key->keyLabel()));
        }
        const Hotkey recorded(*key, ModifierSet::fromEventModifierFlags(held), HotkeyBehavior::tap());
        if (const std::optional<ValidationIssue> pasteKey = PasteKeyRule().validate(recorded))
            return refuse(pasteKey->text());
        // Recording ends before the owner hears of the new value, so that the
        // global hot keys are back when it acts on it.
        endRecording();
        setHotkey_(recorded);
        displayText_ = recorded.keyLabels();
        emit changed();
        // If the getter now returns the new value, lastHotkey_ takes it and changed is emitted a
        // second time.
        hotkeyChanged();
        return;
    }
    case RecorderKeyEvent::Type::Other:
        return;
    }
}

void HotkeyRecorderModel::refuse(const QString& reason)
{
    refusal_ = reason;
    displayText_ = refusal_;
    emit changed();
}

void HotkeyRecorderModel::hotkeyChanged()
{
    const std::optional<Hotkey> current = hotkey_();
    // An equal value returns here, so the recording prompt survives. A different value replaces
    // the display text even while recording.
    if (current == lastHotkey_)
        return;
    lastHotkey_ = current;
    displayText_ = restingText();
    emit changed();
}

void HotkeyRecorderModel::setHovering(bool hovering)
{
    // A disabled recorder never reports hovering.
    const bool value = hovering && isEnabled_;
    if (value == isHovering_)
        return;
    isHovering_ = value;
    emit changed();
}

QString heldModifierText(EventModifierFlags flags)
{
    const QStringList labels = ModifierSet::fromEventModifierFlags(flags).systemModifiers().keyLabels();
    // For example, Shift and Super held give the labels Shift and Super and the text
    // "Shift+Super+"; with nothing held the text is empty.
    return labels.isEmpty() ? QString() : labels.join(QLatin1Char('+')) + QLatin1Char('+');
}

}  // namespace HotkeyKit
