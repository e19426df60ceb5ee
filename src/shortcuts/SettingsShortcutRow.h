#pragma once

#include "shortcuts/ShortcutManager.h"

#include "HotkeyKit/Hotkey.h"

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/SettingsControl.h"

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace HotkeyKit {
class HotkeyRecorder;
}

namespace ondral {

// The settings row of one global shortcut: title and description on the
// leading side, a shortcut recorder (key caps) on the trailing side, bound to
// the shortcut's stored text. It shows the stored text, or the default when
// nothing is stored, read by the shortcut parser. A newly recorded
// combination is checked first: one that cannot be used is not stored and the
// row says why under its description; one that conflicts with a known
// shortcut is reported to `onConflict` (a sentence about the conflict, and
// what stores it, to run if the user takes it anyway); any other is stored.
// What it stores is the combination's display text ("Shift+Cmd+R"); the
// default is never stored.
class SettingsShortcutRow : public SettingsKitUI::SettingsControl {
    Q_OBJECT
public:
    using ConflictHandler = std::function<void(const QString& description, std::function<void()> useAnyway)>;
    using Checker = std::function<ShortcutCheck(const HotkeyKit::Hotkey& hotkey)>;
    // How the last registration of the shortcut went; none before one.
    using StateReader = std::function<std::optional<ShortcutState>()>;

    SettingsShortcutRow(const QString& title, const QString& description, SettingsKitUI::Binding<QString> shortcut,
                        QString defaultShortcut, ConflictHandler onConflict, Checker check, StateReader state = {},
                        QWidget* parent = nullptr);

    // The hot key the row shows: the registered one, else the stored text's,
    // or the default's when nothing is stored; none for a text the parser
    // cannot read.
    std::optional<HotkeyKit::Hotkey> hotkey() const;
    // What a recording gives the row.
    void setHotkey(const HotkeyKit::Hotkey& hotkey);

    HotkeyKit::HotkeyRecorder* recorder() const { return recorder_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }
    // Why the key pressed while recording, or the last recorded combination,
    // was not taken; hidden otherwise.
    QLabel* refusalLabel() const { return refusal_; }
    // Why the shortcut does not work as set; hidden when it does.
    QLabel* problemLabel() const { return problem_; }

    // The registration may have changed: shows it again.
    void stateChanged();

protected:
    void environmentChanged() override;

private:
    void showRefusal();

    SettingsKitUI::Binding<QString> shortcut_;
    QString defaultShortcut_;
    ConflictHandler onConflict_;
    Checker check_;
    StateReader state_;
    QString checkRefusal_;  // why the last recorded combination was not stored
    QBoxLayout* outer_;
    QBoxLayout* texts_;
    QLabel* title_;
    QLabel* description_;
    QLabel* refusal_;
    QLabel* problem_;
    HotkeyKit::HotkeyRecorder* recorder_;
};

}  // namespace ondral
