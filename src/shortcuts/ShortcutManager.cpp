#include "shortcuts/ShortcutManager.h"

#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/Logging.h"

#include "HotkeyKit/HotkeyParser.h"

#include "platform/Accessibility.h"
#include "platform/HotKeyService.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <algorithm>

namespace ondral {

using HotkeyKit::Hotkey;
using HotkeyKit::HotkeyConflict;
using HotkeyKit::HotkeyError;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;

namespace {

const QString kRecordingToggle = QStringLiteral("Recording Toggle");
const QString kPushToTalk = QStringLiteral("Push-to-Talk");
const QString kCyclePresets = QStringLiteral("Cycle Presets");

// Global hot keys are trusted on an X11 display that offers XTEST and on
// which our own connection can grab keys.
class SystemShortcutTrust final : public platform::Accessibility {
public:
    bool isProcessTrusted() const override
    {
        return platform::HotKeyService::system().isAvailable() && platform::Accessibility::system().isProcessTrusted();
    }
};

void logDebug(const QString& message)
{
    AppLogger::log(LogLevel::Debug, LogCategory::App, message);
}

// The people's name of one of the application's shortcuts by its identifier.
std::optional<QString> shortcutName(const QString& identifier)
{
    if (identifier == ShortcutManager::toggleRecordingIdentifier)
        return kRecordingToggle;
    if (identifier == ShortcutManager::pushToTalkIdentifier)
        return kPushToTalk;
    if (identifier == ShortcutManager::cyclePresetsIdentifier)
        return kCyclePresets;
    return std::nullopt;
}

}  // namespace

ShortcutManager& ShortcutManager::shared()
{
    // Lives until the process ends, like the hot keys it registers.
    static SystemShortcutTrust trust;
    static ShortcutManager* manager = new ShortcutManager(HotkeyKit::HotkeyManager::shared(), AppSettings::shared(), trust,
                                                          platform::NotificationCenter::defaultCenter());
    return *manager;
}

ShortcutManager::ShortcutManager(HotkeyKit::HotkeyManager& hotkeyManager, AppSettings& settings,
                                 const platform::Accessibility& accessibility, platform::NotificationCenter& notifications,
                                 HotkeyKit::LineWriter writeLine, QObject* parent)
    : QObject(parent),
      hotkeyManager_(hotkeyManager),
      settings_(settings),
      accessibility_(accessibility),
      notifications_(notifications),
      writeLine_(std::move(writeLine))
{
    hotkeyManager_.setDelegate(this);
}

ShortcutManager::~ShortcutManager()
{
    if (hotkeyManager_.delegate() == this)
        hotkeyManager_.setDelegate(nullptr);
}

// ---- permission ----

bool ShortcutManager::checkAccessibilityPermissions()
{
    const bool trusted = accessibility_.isProcessTrusted();
    setHasAccessibilityPermissions(trusted);
    writeLine_(QStringLiteral("🔑 Accessibility permissions: ") + (trusted ? QStringLiteral("✅ GRANTED") : QStringLiteral("❌ DENIED")));
    return trusted;
}

bool ShortcutManager::requestAccessibilityPermissions()
{
    logDebug(QStringLiteral("Global shortcuts need no grant on X11: checking the display without a prompt"));
    const bool trusted = accessibility_.isProcessTrusted();
    setHasAccessibilityPermissions(trusted);
    if (trusted) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                try {
                    registerShortcuts();
                } catch (const ShortcutError&) {
                    // Written out and kept as the last error by the registration.
                }
            },
            Qt::QueuedConnection);
    } else {
        openAccessibilitySettings();
    }
    return trusted;
}

void ShortcutManager::openAccessibilitySettings()
{
    logDebug(QStringLiteral("No settings page grants global shortcuts on this desktop; they need an X11 display with XTEST"));
}

void ShortcutManager::setupShortcuts()
{
    if (!checkAccessibilityPermissions()) {
        writeLine_(QStringLiteral("⚠️ No accessibility permissions - will request when needed"));
        return;
    }
    registerShortcuts();
}

void ShortcutManager::recheckPermissions()
{
    if (!checkAccessibilityPermissions() || shortcutsRegistered_)
        return;
    try {
        registerShortcuts();
    } catch (const ShortcutError&) {
        // Written out and kept as the last error by the registration.
    }
}

bool ShortcutManager::testShortcuts()
{
    return checkAccessibilityPermissions() && shortcutsRegistered_;
}

// ---- registration ----

void ShortcutManager::registerShortcuts()
{
    if (!hasAccessibilityPermissions_)
        throw ShortcutError::missingAccessibilityPermissions();

    hotkeyManager_.unregisterAll();
    try {
        registerToggle();
        if (settings_.enablePushToTalk())
            registerPushToTalk();
        if (!settings_.cyclePresetShortcut().isEmpty())
            registerCyclePresets();
    } catch (const HotkeyError& error) {
        failRegistration(QStringLiteral("❌ Failed to register shortcuts: ") + error.errorDescription(), error.errorDescription());
    } catch (const ShortcutError& error) {
        failRegistration(QStringLiteral("❌ Unknown error registering shortcuts: ") + error.debugDescription(),
                         error.errorDescription());
    }
    setShortcutsRegistered(true);
    writeLine_(QStringLiteral("✅ Keyboard shortcuts registered successfully"));
}

void ShortcutManager::failRegistration(const QString& line, const QString& reason)
{
    writeLine_(line);
    // Every registration was removed first: whatever came back, the set is not complete.
    setShortcutsRegistered(false);
    setLastError(ShortcutError::registrationFailed(QStringLiteral("Global Shortcuts"), reason));
    throw *lastError_;
}

void ShortcutManager::registerToggle()
{
    const QString stored = settings_.recordShortcut();
    const QString text = stored.isEmpty() ? defaultRecordShortcut : stored;
    const QPointer<ShortcutManager> self(this);
    const auto toggle = [self] {
        if (!self)
            return;
        if (self->isRecordingShortcutActive_)
            self->stopRecordingFromShortcut();
        else
            self->startRecordingFromShortcut();
    };
    try {
        hotkeyManager_.registerHotkey(toggleRecordingIdentifier, hotkeyFor(text, kRecordingToggle), toggle);
    } catch (...) {
        if (stored.isEmpty())
            throw;
        // A stored text that cannot be used (unreadable, refused, held by
        // another program) would leave no way to start a recording at all,
        // on every start: the default stands in, and the failure is still reported.
        try {
            hotkeyManager_.registerHotkey(toggleRecordingIdentifier, hotkeyFor(defaultRecordShortcut, kRecordingToggle), toggle);
            writeLine_(QStringLiteral("⚠️ Recording toggle falls back to ") + defaultRecordShortcut);
        } catch (const std::exception& fallbackError) {
            logDebug(QStringLiteral("The default recording toggle cannot be registered either: ") +
                     QString::fromUtf8(fallbackError.what()));
        }
        throw;
    }
    writeLine_(QStringLiteral("✅ Registered recording toggle: ") + text);
}

void ShortcutManager::registerPushToTalk()
{
    const QString stored = settings_.pushToTalkShortcut();
    const QString text = stored.isEmpty() ? defaultPushToTalkShortcut : stored;
    const Hotkey hotkey = hotkeyFor(text, kPushToTalk);

    const std::vector<HotkeyConflict> conflicts = hotkeyManager_.checkConflicts(hotkey);
    const auto blocking = std::find_if(conflicts.begin(), conflicts.end(), [](const HotkeyConflict& conflict) {
        return conflict.severity == HotkeyConflict::ConflictSeverity::Blocking;
    });
    if (blocking != conflicts.end())
        writeLine_(QStringLiteral("⚠️ Push-to-talk conflicts with: ") + blocking->description);

    const QPointer<ShortcutManager> self(this);
    hotkeyManager_.registerHoldAndRelease(
        pushToTalkIdentifier, hotkey, HotkeyKit::HotkeyBehavior::holdAndRelease(),
        [self] {
            if (self)
                self->pushToTalkPressed();
        },
        [self] {
            if (self)
                self->pushToTalkReleased();
        });
    writeLine_(QStringLiteral("✅ Registered push-to-talk: ") + text + QStringLiteral(" (hold)"));
}

void ShortcutManager::registerCyclePresets()
{
    const QString stored = settings_.cyclePresetShortcut();
    const QString text = stored.isEmpty() ? defaultCyclePresetShortcut : stored;
    const QPointer<ShortcutManager> self(this);
    hotkeyManager_.registerHotkey(cyclePresetsIdentifier, hotkeyFor(text, kCyclePresets), [self] {
        if (self)
            self->cyclePresetsFromShortcut();
    });
    writeLine_(QStringLiteral("✅ Registered cycle presets: ") + text);
}

Hotkey ShortcutManager::hotkeyFor(const QString& text, const QString& shortcutName)
{
    if (std::optional<Hotkey> hotkey = HotkeyKit::HotkeyParser::parse(text))
        return *hotkey;
    if (std::optional<Hotkey> hotkey = parseShortcut(text))
        return *hotkey;
    throw ShortcutError::registrationFailed(shortcutName, QStringLiteral("Invalid shortcut format: ") + text);
}

std::optional<Hotkey> ShortcutManager::parseShortcut(const QString& text)
{
    QString upper = text;
    upper.remove(QLatin1Char(' '));
    upper = upper.toUpper();

    ModifierSet modifiers;
    const auto has = [&upper](std::initializer_list<const char*> signs) {
        return std::any_of(signs.begin(), signs.end(), [&upper](const char* sign) { return upper.contains(QString::fromUtf8(sign)); });
    };
    if (has({"⌘", "CMD"}))
        modifiers.insert(ModifierSet::command);
    if (has({"⇧", "SHIFT"}))
        modifiers.insert(ModifierSet::shift);
    if (has({"⌥", "OPT", "ALT"}))
        modifiers.insert(ModifierSet::option);
    if (has({"⌃", "CTRL"}))
        modifiers.insert(ModifierSet::control);

    QString keyText = upper;
    for (const char* sign : {"⌘", "⇧", "⌥", "⌃", "CMD", "SHIFT", "OPT", "ALT", "CTRL"})
        keyText.remove(QString::fromUtf8(sign));

    std::optional<KeyCode> key;
    if (keyText == QLatin1String("SPACE"))
        key = KeyCode::Space;
    else if (keyText == QLatin1String("TAB"))
        key = KeyCode::Tab;
    else if (keyText == QLatin1String("RETURN") || keyText == QLatin1String("ENTER"))
        key = KeyCode::Return;
    else if (keyText == QLatin1String("ESCAPE") || keyText == QLatin1String("ESC"))
        key = KeyCode::Escape;
    else if (keyText == QLatin1String("DELETE") || keyText == QLatin1String("BACKSPACE"))
        key = KeyCode::Delete;
    else if (keyText.size() == 1 && (keyText.front().isLetter() || keyText.front().isDigit()))
        key = KeyCode::fromName(keyText.toLower());  // "a" to "z" and "0" to "9"; other letters and digits name no key
    if (!key)
        return std::nullopt;
    return Hotkey(*key, modifiers, HotkeyKit::HotkeyBehavior::tap());
}

ShortcutCheck ShortcutManager::checkShortcut(const Hotkey& hotkey, const QString& identifier) const
{
    ShortcutCheck check;
    const HotkeyKit::HotkeyValidationResult validation = hotkeyManager_.validate(hotkey);
    if (!validation.isValid) {
        check.refusal = validation.issues.empty() ? QStringLiteral("Invalid combination") : validation.issues.front().description();
        return check;
    }
    for (const HotkeyConflict& conflict : hotkeyManager_.checkConflicts(hotkey)) {
        const bool isApplication = conflict.type.kind() == HotkeyConflict::ConflictType::Kind::Application;
        if (isApplication && conflict.type.name() == identifier)
            continue;  // the shortcut's own registration
        if (conflict.severity != HotkeyConflict::ConflictSeverity::Blocking) {
            check.conflicts.push_back(conflict);
            continue;
        }
        if (check.refusal)
            continue;
        const std::optional<QString> holder = isApplication ? shortcutName(conflict.type.name()) : std::nullopt;
        check.refusal = holder ? QStringLiteral("Already used for %1").arg(*holder)
                               : HotkeyError::conflictDetected(conflict).errorDescription();
    }
    return check;
}

// ---- actions ----

void ShortcutManager::startRecordingFromShortcut()
{
    writeLine_(QStringLiteral("🎤 Starting recording..."));
    setRecordingShortcutActive(true);
    post(notifications::startRecordingShortcut);
}

void ShortcutManager::stopRecordingFromShortcut()
{
    writeLine_(QStringLiteral("🛑 Stopping recording..."));
    setRecordingShortcutActive(false);
    post(notifications::stopRecordingShortcut);
}

void ShortcutManager::pushToTalkPressed()
{
    if (isPushToTalkActive_)
        return;  // one start per hold
    writeLine_(QStringLiteral("🎤 Push-to-talk started (holding)..."));
    setPushToTalkActive(true);
    setRecordingShortcutActive(true);
    post(notifications::startRecordingShortcut);
}

void ShortcutManager::pushToTalkReleased()
{
    if (!isPushToTalkActive_)
        return;
    writeLine_(QStringLiteral("🛑 Push-to-talk released..."));
    setPushToTalkActive(false);
    setRecordingShortcutActive(false);
    post(notifications::stopRecordingShortcut);
}

void ShortcutManager::cyclePresetsFromShortcut()
{
    writeLine_(QStringLiteral("🔄 Cycling presets..."));
    post(notifications::cyclePresets);
}

// ---- delegate ----

void ShortcutManager::didFailToStartMonitoring(HotkeyKit::HotkeyManager&, const HotkeyKit::EventMonitorError& error)
{
    const QString debugText = QStringLiteral("%1(status: %2)")
                                  .arg(error.kind() == HotkeyKit::EventMonitorError::Kind::FailedToCreateEventHandler
                                           ? QStringLiteral("failedToCreateEventHandler")
                                           : QStringLiteral("failedToRegisterHotkey"))
                                  .arg(error.status());
    const QString description = error.errorDescription();
    QMetaObject::invokeMethod(
        this,
        [this, debugText, description] {
            writeLine_(QStringLiteral("❌ Failed to start monitoring: ") + debugText);
            setLastError(ShortcutError::registrationFailed(QStringLiteral("Global Monitoring"), description));
            post(notifications::showErrorToast, {{QStringLiteral("message"), QStringLiteral("Failed to start keyboard monitoring")}});
        },
        Qt::QueuedConnection);
}

void ShortcutManager::didDetectConflict(HotkeyKit::HotkeyManager&, const HotkeyConflict& conflict)
{
    QMetaObject::invokeMethod(
        this,
        [this, conflict] {
            writeLine_(QStringLiteral("⚠️ Shortcut conflict detected: ") + conflict.description);
            if (conflict.severity != HotkeyConflict::ConflictSeverity::Warning)
                return;
            const QString name = conflict.type.kind() == HotkeyConflict::ConflictType::Kind::System ? QStringLiteral("System")
                                                                                                  : conflict.type.name();
            post(notifications::showErrorToast, {{QStringLiteral("message"), QStringLiteral("Shortcut may conflict with ") + name}});
        },
        Qt::QueuedConnection);
}

// ---- published state ----

void ShortcutManager::setRecordingShortcutActive(bool active)
{
    if (isRecordingShortcutActive_ == active)
        return;
    isRecordingShortcutActive_ = active;
    emit isRecordingShortcutActiveChanged(active);
}

void ShortcutManager::setHasAccessibilityPermissions(bool granted)
{
    if (hasAccessibilityPermissions_ == granted)
        return;
    hasAccessibilityPermissions_ = granted;
    emit hasAccessibilityPermissionsChanged(granted);
}

void ShortcutManager::setShortcutsRegistered(bool registered)
{
    if (shortcutsRegistered_ == registered)
        return;
    shortcutsRegistered_ = registered;
    emit shortcutsRegisteredChanged(registered);
}

void ShortcutManager::setLastError(ShortcutError error)
{
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

void ShortcutManager::setPushToTalkActive(bool active)
{
    if (isPushToTalkActive_ == active)
        return;
    isPushToTalkActive_ = active;
    emit isPushToTalkActiveChanged(active);
}

void ShortcutManager::post(const char* name, const QVariantMap& userInfo)
{
    notifications_.post(QString::fromLatin1(name), userInfo);
}

}  // namespace ondral
