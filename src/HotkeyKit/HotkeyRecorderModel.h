#pragma once

#include "HotkeyKit/Hotkey.h"

#include "platform/Scheduler.h"
#include "platform/ShortcutRecording.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace HotkeyKit {

// A key event as the recorder takes it: a key going down, or a change of
// the modifiers held (a modifier key going down or up).
struct RecorderKeyEvent {
    enum class Type { KeyDown, FlagsChanged, Other };
    Type type = Type::KeyDown;
    std::uint16_t keyCode = 0;  // virtual key code
    EventModifierFlags modifierFlags;
};

// The state of a shortcut recorder: idle, or recording the next accepted
// key press into a hot key that someone else owns (the binding). A click
// starts recording; a key pressed with command, option, control or shift
// becomes the bound hot key (behaviour tap); a key pressed alone and a paste
// key (Ctrl+V, ...) are refused with the reason (recording goes on); Escape
// cancels; so does the timeout of 30 s, one restartable timer, so a timeout
// never ends a newer recording than its own. While it records, the process's
// global hot keys are suspended (ShortcutRecording), so their combinations
// can be recorded. Main thread only.
class HotkeyRecorderModel : public QObject {
    Q_OBJECT
public:
    using Getter = std::function<std::optional<Hotkey>()>;
    using Setter = std::function<void(const Hotkey&)>;

    static constexpr std::chrono::milliseconds timeout{30'000};
    // The modifiers a recording keeps: shift, control, option, command.
    static constexpr std::uint64_t recordedModifierMask =
        EventModifierFlags::shift | EventModifierFlags::control | EventModifierFlags::option | EventModifierFlags::command;
    static constexpr std::uint16_t escapeKeyCode = 53;

    HotkeyRecorderModel(Getter hotkey, Setter setHotkey, QString placeholder, bool isEnabled = true,
                        ondral::platform::Scheduler& scheduler = ondral::platform::Scheduler::main(),
                        ondral::platform::ShortcutRecording& recording = ondral::platform::ShortcutRecording::shared(),
                        QObject* parent = nullptr);
    ~HotkeyRecorderModel() override;

    std::optional<Hotkey> hotkey() const { return hotkey_(); }
    const QString& placeholder() const { return placeholder_; }
    bool isEnabled() const { return isEnabled_; }
    bool isRecording() const { return recording_ != nullptr; }
    // What the field shows while recording until a key is held.
    static inline const QString kRecordingPrompt = QStringLiteral("Press keys...");
    // The text the symbols mode shows: kRecordingPrompt while recording, the
    // held modifiers ("Shift+Super+"), the recorded combination or the bound
    // hot key ("Shift+Super+R"), or the placeholder.
    const QString& displayText() const { return displayText_; }
    // The modifiers held during recording (shift, control, option, command only).
    EventModifierFlags recordingModifiers() const { return recordingModifiers_; }
    // Why the last key pressed while recording was not taken ("R alone is
    // not a shortcut: ...", "Ctrl+V is a paste key, ..."); empty when none
    // was refused.
    const QString& refusal() const { return refusal_; }
    bool isHovering() const { return isHovering_; }

    // A click: starts (or starts again) recording; nothing when disabled.
    void start();
    void cancelRecording();
    void handleKeyEvent(const RecorderKeyEvent& event);
    // Tells the model that the bound hot key may have changed (recorded here
    // or changed elsewhere); an equal value changes nothing.
    void hotkeyChanged();
    void setHovering(bool hovering);

signals:
    void changed();

private:
    void endRecording();
    QString restingText() const;
    // A key pressed while recording is not taken, for `reason`; recording goes on.
    void refuse(const QString& reason);

    Getter hotkey_;
    Setter setHotkey_;
    QString placeholder_;
    bool isEnabled_;
    ondral::platform::Scheduler& scheduler_;
    ondral::platform::ShortcutRecording& shortcutRecording_;

    std::unique_ptr<ondral::platform::ShortcutRecording::Session> recording_;
    ondral::platform::ScheduledTaskHandle timeout_;
    QString displayText_;
    QString refusal_;
    EventModifierFlags recordingModifiers_;
    bool isHovering_ = false;
    std::optional<Hotkey> lastHotkey_;
};

// The text of held modifiers while recording: Ctrl, Alt, Shift and Super in
// that order, each followed by "+" ("Shift+Super+"); empty when none is held.
QString heldModifierText(EventModifierFlags flags);

}  // namespace HotkeyKit
