#pragma once

#include "HotkeyKit/Hotkey.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace HotkeyKit {

// How a recorder shows its content: its text, key caps with symbols, or key
// caps with short words.
enum class HotkeyDisplayMode { symbols, physicalKeys, text };

// One key cap: a rounded key with depth, a gradient face and its label; it
// sinks when pressed (0.1 s). Its shades follow the palette's light or dark
// window colour.
class KeyboardKeyView : public QWidget {
    Q_OBJECT
public:
    KeyboardKeyView(QString label, bool isModifier, bool isPressed, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    bool isModifier() const { return isModifier_; }
    bool isPressed() const { return isPressed_; }
    void setPressed(bool pressed);

    // The cap's width for its label: modifiers 48 (labels over 3 characters)
    // or 40, other keys 38 (over 1 character) or 30.
    static int keyWidth(const QString& label, bool isModifier);
    // The label's size: 13 up to 2 characters, 11 for 3 or 4, 10 for more.
    static int labelPixelSize(const QString& label);
    // The face's top and bottom grey levels.
    struct Shades {
        qreal top;
        qreal bottom;
        friend bool operator==(const Shades&, const Shades&) = default;
    };
    static Shades shades(bool dark, bool pressed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isDark() const;

    QString label_;
    bool isModifier_;
    bool isPressed_;
    qreal pressProgress_;  // 0 up, 1 pressed; animated
    QVariantAnimation* press_;
};

// One cap of a key display.
struct KeyInfo {
    QString label;
    bool isModifier;
    friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
};

// A hot key (or the modifiers held while recording) as a row of key caps:
// control, option, shift and command, then the key; a "+" in the accent
// colour while recording with a modifier held; without caps a text
// ("Press keys..." while recording, else the placeholder). The caps look
// pressed while recording.
class PhysicalKeysDisplay : public QWidget {
    Q_OBJECT
public:
    enum class Labels {
        symbols,  // "Shift", "Super", "R"
        words,    // "shift", "super", "r"
    };

    // Caps with symbols, 4 apart; the display is as wide as its caps.
    explicit PhysicalKeysDisplay(QWidget* parent = nullptr) : PhysicalKeysDisplay(Labels::symbols, parent) {}

    // Without caps while recording it shows `prompt`, or "Press keys..." when that is empty.
    void setState(std::optional<Hotkey> hotkey, const QString& placeholder, bool isRecording,
                  EventModifierFlags recordingModifiers, const QString& prompt = {});

    // The caps for a state.
    static std::vector<KeyInfo> keys(Labels labels, const std::optional<Hotkey>& hotkey, bool isRecording,
                                     EventModifierFlags recordingModifiers);
    std::vector<KeyboardKeyView*> keyViews() const;
    // The text shown without caps, or null.
    QLabel* emptyText() const { return emptyText_; }
    // The "+" shown while recording, or null.
    QLabel* plusSign() const { return plus_; }

protected:
    PhysicalKeysDisplay(Labels labels, QWidget* parent);

private:
    void rebuild();

    Labels labels_;
    std::optional<Hotkey> hotkey_;
    QString placeholder_;
    QString prompt_;
    bool isRecording_ = false;
    EventModifierFlags recordingModifiers_;
    std::vector<KeyInfo> shownCaps_;
    QHBoxLayout* layout_;
    QLabel* emptyText_ = nullptr;
    QLabel* plus_ = nullptr;
};

// The same display with short words on the caps ("shift", "super", "r"), 6
// apart; it takes the width it is given.
class PhysicalKeysTextDisplay : public PhysicalKeysDisplay {
    Q_OBJECT
public:
    explicit PhysicalKeysTextDisplay(QWidget* parent = nullptr) : PhysicalKeysDisplay(Labels::words, parent) {}
};

}  // namespace HotkeyKit
