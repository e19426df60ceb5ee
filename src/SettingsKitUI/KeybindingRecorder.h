#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/SettingsRows.h"
#include "platform/KeyEventTranslation.h"
#include "platform/Scheduler.h"
#include "platform/ShortcutRecording.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace SettingsKitUI {

// The key-shaped box the shortcut rows show their text in: the text in the
// theme's body font on a rounded primary-background fill with a border
// inside its edge, padded by two thirds of the theme's padding across and a
// third down.
namespace keyBox {
QSize size(const SettingsTheme& theme, const QString& text);
void paint(QPainter& painter, const QRectF& rect, const SettingsTheme& theme, const QString& text,
           const QColor& textColor, const QPen& border, const QPalette& palette);
}  // namespace keyBox

// A shortcut shown in a key box, as it is.
class KeyBox : public SettingsControl {
    Q_OBJECT
public:
    explicit KeyBox(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleValue() const override { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A settings row that shows a keyboard shortcut: the title and the
// description (always present, also when empty) and the shortcut's text in
// a key box.
class SettingsHotkeyRow : public SettingsRow {
    Q_OBJECT
public:
    SettingsHotkeyRow(const QString& title, const QString& description, const QString& shortcut,
                      QWidget* parent = nullptr);

    KeyBox* keyBox() const { return static_cast<KeyBox*>(content()); }
};

// What the keybinding recorder does, without the widget: a click starts
// recording, the next key with a name (with the command, option, shift and
// control modifiers held) becomes the keybinding text, and Escape or 10
// seconds without one give up. A paste key (Ctrl+V, Ctrl+Shift+V,
// Shift+Insert) is refused with the reason, and recording goes on. While it
// records, the application's global hot keys are suspended, so a registered
// combination reaches the recorder. Main thread only.
class KeybindingRecorderModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{10};

    explicit KeybindingRecorderModel(Binding<QString> keybinding, QObject* parent = nullptr);
    ~KeybindingRecorderModel() override;

    // Where the timeout runs (the main event loop unless set).
    void setScheduler(ondral::platform::Scheduler& scheduler);

    bool isRecording() const { return recording_ != nullptr; }
    // What the box shows: the keybinding or "Click to record" when idle;
    // "Recording..." and then the modifiers held, or why a key was refused,
    // while recording.
    QString displayText() const { return displayText_; }

    // Starts recording, or starts the timeout afresh when already recording.
    void startRecording();
    // Stops recording and shows the keybinding again; the keybinding is kept.
    void cancelRecording();
    // A key event while recording: Escape (with any modifiers) cancels; a
    // modifier change shows the modifiers held (the reason of a refusal when
    // none is held); a key with a name writes the keybinding and stops,
    // unless it is a paste key; anything else is ignored.
    void handleKeyEvent(const ondral::platform::TranslatedKeyEvent& event);

    // "⌘ ⇧ + " for command and shift held; empty without modifiers.
    static QString modifierPreview(std::uint64_t modifierFlags);
    // "⌘ ⇧ K": the modifiers' symbols (command, option, shift, control, in that
    // order) and the key name, joined by spaces.
    static QString keybindingText(std::uint64_t modifierFlags, const QString& keyName);

signals:
    // The recording state or the display text changed.
    void changed();

private:
    QString idleText() const;
    void stopRecording();
    void setDisplayText(const QString& text);

    Binding<QString> keybinding_;
    ondral::platform::Scheduler* scheduler_;
    ondral::platform::ScheduledTaskHandle timeout_;
    // Held while recording; it suspends the global hot keys.
    std::unique_ptr<ondral::platform::ShortcutRecording::Session> recording_;
    QString displayText_;
    // Why the last key of this recording was not taken; empty when none was refused.
    QString refusal_;
};

// The clickable key box of the recorder. While recording it takes every key
// press and release, including the ones that would otherwise trigger an
// application shortcut or move the focus (Tab) or close a dialog (Escape).
class RecorderKeyBox : public PaintedButton {
    Q_OBJECT
public:
    explicit RecorderKeyBox(KeybindingRecorderModel& model, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KeybindingRecorderModel& model_;
};

// A settings row that records a keyboard shortcut as text: the title and
// the description beside a key box; a click on the box records the next
// key pressed with its modifiers into the bound keybinding text.
class KeybindingRecorder : public SettingsRow {
    Q_OBJECT
public:
    KeybindingRecorder(const QString& title, const QString& description, Binding<QString> keybinding,
                       QWidget* parent = nullptr);

    KeybindingRecorderModel& model() const { return *model_; }
    RecorderKeyBox* keyBox() const { return static_cast<RecorderKeyBox*>(content()); }

private:
    KeybindingRecorder(const QString& title, const QString& description, KeybindingRecorderModel* model,
                       QWidget* parent);

    KeybindingRecorderModel* model_;
};

}  // namespace SettingsKitUI
