/*
 * Answers, for one hot key, what it already collides with by checking three sources in turn: the
 * registry of library registrations, a fixed table of system shortcuts and a fixed table of common
 * Ctrl shortcuts used by applications. Each table is built once, on its first call, as a
 * function-local static, and later calls share it. checkConflicts takes at most one conflict from
 * each source and orders them by severity with a stable sort, so ties keep that source order.
 */
#include "HotkeyKit/ConflictResolver.h"

#include "HotkeyKit/HotkeyRegistry.h"

#include <algorithm>

namespace HotkeyKit {

namespace {

using Severity = HotkeyConflict::ConflictSeverity;
constexpr ModifierSet kCmd = ModifierSet::command;
constexpr ModifierSet kShiftCmd = ModifierSet::commandShift;
constexpr ModifierSet kCtrl = ModifierSet::control;
// Ctrl+Shift+Z (redo) and Ctrl+Z (undo) are separate table keys, because hashing and equality of a
// Hotkey look at key and modifiers together.
constexpr ModifierSet kCtrlShift = ModifierSet::control | ModifierSet::shift;

}  // namespace

const std::unordered_map<Hotkey, AppHotKeys::AppHotkey>& AppHotKeys::hotkeys()
{
    // What Ctrl does in applications on Linux; the description completes
    // "commonly used for ...".
    static const std::unordered_map<Hotkey, AppHotkey> table = [] {
        const QString most = QStringLiteral("most applications");
        const QString browsers = QStringLiteral("web browsers and file managers");
        // Builds one map element with severity Warning by default, so only the two informational
        // entries pass a severity. Each key gets the default tap behaviour, which neither equality
        // nor the hash looks at, so a lookup with any behaviour finds it.
        const auto entry = [](KeyCode key, ModifierSet modifiers, const QString& appName, const char* use,
                              Severity severity = Severity::Warning) {
            return std::pair<const Hotkey, AppHotkey>(Hotkey(key, modifiers), {appName, QLatin1String(use), severity});
        };
        // Keys must be unique: when an unordered_map is built from an initializer list, a repeated
        // key keeps only its first entry.
        return std::unordered_map<Hotkey, AppHotkey>{
            entry(KeyCode::C, kCtrl, most, "copying"),
            entry(KeyCode::V, kCtrl, most, "pasting"),
            entry(KeyCode::X, kCtrl, most, "cutting"),
            entry(KeyCode::Z, kCtrl, most, "undoing"),
            entry(KeyCode::Z, kCtrlShift, most, "redoing"),
            entry(KeyCode::Y, kCtrl, most, "redoing"),
            entry(KeyCode::S, kCtrl, most, "saving"),
            entry(KeyCode::A, kCtrl, most, "selecting everything"),
            entry(KeyCode::F, kCtrl, most, "finding text"),
            entry(KeyCode::N, kCtrl, most, "opening a new document or window"),
            entry(KeyCode::O, kCtrl, most, "opening a file"),
            entry(KeyCode::P, kCtrl, most, "printing", Severity::Informational),
            entry(KeyCode::Q, kCtrl, most, "quitting"),
            entry(KeyCode::W, kCtrl, most, "closing a window or tab"),
            entry(KeyCode::T, kCtrl, browsers, "opening a new tab", Severity::Informational),
        };
    }();
    return table;
}

const std::unordered_map<Hotkey, QString>& ConflictResolver::systemHotkeys()
{
    // The F11 entry has no modifiers, because Hotkey(KeyCode::F11) defaults to ModifierSet::none,
    // so it matches only a bare F11.
    static const std::unordered_map<Hotkey, QString> table{
        {Hotkey(KeyCode::UpArrow, ModifierSet::control), QStringLiteral("Mission Control")},
        {Hotkey(KeyCode::DownArrow, ModifierSet::control), QStringLiteral("Application Windows")},
        {Hotkey(KeyCode::F11), QStringLiteral("Show Desktop")},
        {Hotkey(KeyCode::Space, kCmd), QStringLiteral("Spotlight Search")},
        {Hotkey(KeyCode::Three, kShiftCmd), QStringLiteral("Screenshot")},
        {Hotkey(KeyCode::Four, kShiftCmd), QStringLiteral("Screenshot Selection")},
        {Hotkey(KeyCode::Five, kShiftCmd), QStringLiteral("Screenshot Controls")},
        {Hotkey(KeyCode::Q, kCmd), QStringLiteral("Quit Application")},
        {Hotkey(KeyCode::W, kCmd), QStringLiteral("Close Window")},
        {Hotkey(KeyCode::M, kCmd), QStringLiteral("Minimize Window")},
        {Hotkey(KeyCode::Tab, kCmd), QStringLiteral("Switch Applications")},
        {Hotkey(KeyCode::Grave, kCmd), QStringLiteral("Switch Windows")},
        {Hotkey(KeyCode::D, ModifierSet::commandOption), QStringLiteral("Show/Hide Dock")},
        {Hotkey(KeyCode::Escape, ModifierSet::commandOption), QStringLiteral("Force Quit Applications")},
    };
    return table;
}

// registry must not be null: checkConflicts dereferences it without a check.
ConflictResolver::ConflictResolver(std::shared_ptr<const HotkeyRegistry> registry) : registry_(std::move(registry)) {}

std::vector<HotkeyConflict> ConflictResolver::checkConflicts(const Hotkey& hotkey) const
{
    std::vector<HotkeyConflict> conflicts;
    // A registration in the registry is always blocking, and its conflict type carries the
    // identifier of the registration that holds the key.
    if (std::optional<HotkeyRegistration> holder = registry_->registration(hotkey)) {
        // The default description of an application conflict: "Already registered as '<id>'".
        conflicts.emplace_back(hotkey, HotkeyConflict::ConflictType::application(holder->identifier.value), Severity::Blocking);
    }
    // The lookup runs even when system checks are off; the flag only decides whether a found entry
    // counts. The table's name goes in as the fourth argument, in place of the default
    // description.
    if (auto system = systemHotkeys().find(hotkey); checksSystemHotkeys_ && system != systemHotkeys().end())
        conflicts.emplace_back(hotkey, HotkeyConflict::ConflictType::system(), Severity::Blocking, system->second);
    // Severity comes from the table: Ctrl+P yields an Informational conflict, Ctrl+C a Warning.
    if (auto app = AppHotKeys::hotkeys().find(hotkey); app != AppHotKeys::hotkeys().end()) {
        conflicts.emplace_back(hotkey, HotkeyConflict::ConflictType::commonApplication(app->second.appName), app->second.severity,
                               app->second.description);
    }
    // Ascending severity order with ties in source order. Example: Ctrl+Q registered by the
    // library gives a Blocking application conflict followed by a Warning commonApplication
    // conflict, because Ctrl+Q is in the applications table.
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const HotkeyConflict& a, const HotkeyConflict& b) { return a.severity < b.severity; });
    return conflicts;
}

}  // namespace HotkeyKit
