#pragma once

#include "HotkeyKit/HotkeyRecorderModel.h"
#include "HotkeyKit/KeyDisplayViews.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace HotkeyKit {

// The control a user records a shortcut with: a small rounded field that
// shows the bound hot key (as text or key caps, by display mode); a click,
// or Space or Return while it has the focus, starts recording, and the next
// key pressed with a modifier becomes the bound hot key. Escape cancels, and
// so does leaving the field (another window or control taking the focus),
// since the global hot keys stay suspended while it records. Keys reach it
// through the one key-event translation of the platform layer.
class HotkeyRecorder : public QWidget {
    Q_OBJECT
public:
    HotkeyRecorder(HotkeyRecorderModel::Getter hotkey, HotkeyRecorderModel::Setter setHotkey, const QString& placeholder,
                   bool isEnabled, HotkeyDisplayMode displayMode, QWidget* parent = nullptr,
                   ondral::platform::Scheduler& scheduler = ondral::platform::Scheduler::main());

    HotkeyRecorderModel& model() const { return *model_; }
    HotkeyDisplayMode displayMode() const { return displayMode_; }
    // The caps of the physicalKeys and text modes, or null.
    PhysicalKeysDisplay* keysDisplay() const { return keys_; }
    // Re-reads the bound hot key after a change made elsewhere.
    void hotkeyChanged() { model_->hotkeyChanged(); }
    // Whether the field itself says why a key was refused while recording
    // (it does unless told otherwise). An owner that draws the field too large
    // for the sentence turns this off and shows model().refusal() beside it;
    // the field then keeps its prompt.
    void setShowsRefusal(bool shows);

    // The outline as drawn now: colour and width.
    QColor outlineColor() const;
    qreal outlineWidth() const;
    // Whether the keyboard focus ring shows: focus reached from the keyboard
    // (Tab), not while recording.
    bool showsFocusRing() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void startRecording();
    // Hands a key event to the model; false when the event is not one it takes.
    bool forward(const QKeyEvent& event);

    HotkeyRecorderModel* model_ = nullptr;
    HotkeyDisplayMode displayMode_;
    QHBoxLayout* layout_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* waveform_ = nullptr;
    PhysicalKeysDisplay* keys_ = nullptr;
    QVariantAnimation* hover_ = nullptr;
    qreal hoverProgress_ = 0;
    bool keyboardFocus_ = false;
    bool showsRefusal_ = true;
};

}  // namespace HotkeyKit
