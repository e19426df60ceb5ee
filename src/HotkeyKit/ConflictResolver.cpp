#include "HotkeyKit/ConflictResolver.h"

#include "HotkeyKit/HotkeyRegistry.h"

#include <algorithm>

namespace HotkeyKit {

namespace {

using Severity = HotkeyConflict::ConflictSeverity;
constexpr ModifierSet kCmd = ModifierSet::command;
constexpr ModifierSet kShiftCmd = ModifierSet::commandShift;

}  // namespace

const std::unordered_map<Hotkey, AppHotKeys::AppHotkey>& AppHotKeys::hotkeys()
{
    static const std::unordered_map<Hotkey, AppHotkey> table = [] {
        const QString most = QStringLiteral("Most Apps");
        const QString browsers = QStringLiteral("Web Browsers");
        const QString ides = QStringLiteral("Xcode/IDEs");
        const QString chat = QStringLiteral("Slack/Teams");
        const std::pair<Hotkey, AppHotkey> entries[] = {
            {Hotkey(KeyCode::Z, kCmd), {most, QStringLiteral("Undo"), Severity::Warning}},
            {Hotkey(KeyCode::Z, kShiftCmd), {most, QStringLiteral("Redo"), Severity::Warning}},
            {Hotkey(KeyCode::X, kCmd), {most, QStringLiteral("Cut"), Severity::Warning}},
            {Hotkey(KeyCode::C, kCmd), {most, QStringLiteral("Copy"), Severity::Warning}},
            {Hotkey(KeyCode::V, kCmd), {most, QStringLiteral("Paste"), Severity::Warning}},
            {Hotkey(KeyCode::A, kCmd), {most, QStringLiteral("Select All"), Severity::Warning}},
            {Hotkey(KeyCode::S, kCmd), {most, QStringLiteral("Save"), Severity::Warning}},
            {Hotkey(KeyCode::S, kShiftCmd), {most, QStringLiteral("Save As"), Severity::Informational}},
            {Hotkey(KeyCode::O, kCmd), {most, QStringLiteral("Open"), Severity::Warning}},
            {Hotkey(KeyCode::N, kCmd), {most, QStringLiteral("New"), Severity::Warning}},
            {Hotkey(KeyCode::P, kCmd), {most, QStringLiteral("Print"), Severity::Informational}},
            {Hotkey(KeyCode::F, kCmd), {most, QStringLiteral("Find"), Severity::Warning}},
            {Hotkey(KeyCode::G, kCmd), {most, QStringLiteral("Find Next"), Severity::Informational}},
            {Hotkey(KeyCode::G, kShiftCmd), {most, QStringLiteral("Find Previous"), Severity::Informational}},
            {Hotkey(KeyCode::T, kCmd), {browsers, QStringLiteral("New Tab"), Severity::Informational}},
            {Hotkey(KeyCode::R, kCmd), {browsers, QStringLiteral("Reload"), Severity::Informational}},
            {Hotkey(KeyCode::L, kCmd), {browsers, QStringLiteral("Location Bar"), Severity::Informational}},
            {Hotkey(KeyCode::B, kCmd), {ides, QStringLiteral("Build"), Severity::Informational}},
            {Hotkey(KeyCode::Slash, kCmd), {ides, QStringLiteral("Comment"), Severity::Informational}},
            {Hotkey(KeyCode::K, kCmd), {chat, QStringLiteral("Quick Switcher"), Severity::Informational}},
        };
        return std::unordered_map<Hotkey, AppHotkey>(std::begin(entries), std::end(entries));
    }();
    return table;
}

const std::unordered_map<Hotkey, QString>& ConflictResolver::systemHotkeys()
{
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

ConflictResolver::ConflictResolver(std::shared_ptr<const HotkeyRegistry> registry) : registry_(std::move(registry)) {}

std::vector<HotkeyConflict> ConflictResolver::checkConflicts(const Hotkey& hotkey) const
{
    std::vector<HotkeyConflict> conflicts;
    if (std::optional<HotkeyRegistration> holder = registry_->registration(hotkey)) {
        // The default description of an application conflict: "Already registered as '<id>'".
        conflicts.emplace_back(hotkey, HotkeyConflict::ConflictType::application(holder->identifier.value), Severity::Blocking);
    }
    if (auto system = systemHotkeys().find(hotkey); checksSystemHotkeys_ && system != systemHotkeys().end())
        conflicts.emplace_back(hotkey, HotkeyConflict::ConflictType::system(), Severity::Blocking, system->second);
    if (auto app = AppHotKeys::hotkeys().find(hotkey); app != AppHotKeys::hotkeys().end()) {
        conflicts.emplace_back(hotkey, HotkeyConflict::ConflictType::commonApplication(app->second.appName), app->second.severity,
                               app->second.description);
    }
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const HotkeyConflict& a, const HotkeyConflict& b) { return a.severity < b.severity; });
    return conflicts;
}

}  // namespace HotkeyKit
