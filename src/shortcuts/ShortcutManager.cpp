/*
 * Registers the application's three global hot keys from the settings through the hotkey library,
 * keeps a state per shortcut, and turns presses into posted application notifications.
 * readAccessibility sets missingAccess_ and the permission flag together. registerShortcuts needs
 * that permission: it clears the library, then runs registerToggle, registerPushToTalk and
 * registerCyclePresets, each through attempt(), which parses with hotkeyFor and turns thrown
 * errors into an Attempt. setState stores each result and toasts a new problem once. state()
 * answers from unavailableState while anything is missing. The library's delegate callbacks queue
 * their work on the event loop, and conflict keys in metConflicts_ and toldConflicts_ keep a
 * warning from being toasted twice.
 */
#include "shortcuts/ShortcutManager.h"

#include "shortcuts/ShortcutAccess.h"

#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/ShownText.h"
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

// People's names of the three shortcuts, used in console lines, ShortcutError values and
// notification texts; shortcutName maps the identifiers to them.
const QString kRecordingToggle = QStringLiteral("Recording Toggle");
const QString kPushToTalk = QStringLiteral("Push-to-Talk");
const QString kCyclePresets = QStringLiteral("Cycle Presets");

// Global hot keys are trusted on an X11 display that offers XTEST and on
// which our own connection can grab keys.
class SystemShortcutTrust final : public platform::Accessibility {
public:
    // Adds one case to the system reading: when the system finds nothing missing but the hot key
    // service is unavailable, X11Display is reported, so readAccessibility and state() treat it
    // like any other missing access.
    Missing missing() const override
    {
        const Missing missing = platform::Accessibility::system().missing();
        if (missing == Missing::Nothing && !platform::HotKeyService::system().isAvailable())
            return Missing::X11Display;
        return missing;
    }
};

// Debug lines go to the application log, not through writeLine_.
void logDebug(const QString& message)
{
    AppLogger::log(LogLevel::Debug, LogCategory::App, message);
}

// The people's name of one of the application's shortcuts by its identifier.
std::optional<QString> shortcutName(const QString& identifier)
{
    // Only the manager's three identifiers have a name; any other, such as another application's
    // registration, gives none, which reasonFor and checkShortcut use to tell the application's
    // own shortcuts from others.
    if (identifier == ShortcutManager::toggleRecordingIdentifier)
        return kRecordingToggle;
    if (identifier == ShortcutManager::pushToTalkIdentifier)
        return kPushToTalk;
    if (identifier == ShortcutManager::cyclePresetsIdentifier)
        return kCyclePresets;
    return std::nullopt;
}

// What tells one conflict warning from another.
QString conflictKey(const HotkeyConflict& conflict)
{
    // Key labels and description joined by a newline, so two conflicts of the same keys with
    // different descriptions stay apart in toldConflicts_ and metConflicts_.
    return conflict.hotkey.keyLabels() + QLatin1Char('\n') + conflict.description;
}

}  // namespace

ShortcutManager& ShortcutManager::shared()
{
    // Lives until the process ends, like the hot keys it registers.
    static SystemShortcutTrust trust;
    // The trust object is declared first, so it already exists when the manager's constructor
    // stores a reference to it; both are built on the first call only.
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
    // From here on, monitoring failures and conflicts of the library reach
    // didFailToStartMonitoring and didDetectConflict.
    hotkeyManager_.setDelegate(this);
    // The library's table of reserved system shortcuts is another desktop's;
    // on X11 a key is held by another client's grab, which registering finds.
    hotkeyManager_.setChecksSystemHotkeys(false);
}

ShortcutManager::~ShortcutManager()
{
    // Clears the delegate only while it is still this manager, so another manager set as delegate
    // later keeps its place.
    if (hotkeyManager_.delegate() == this)
        hotkeyManager_.setDelegate(nullptr);
}

// ---- permission ----

bool ShortcutManager::checkAccessibilityPermissions()
{
    // Never registers or opens anything; the reason text is read from missingAccess_, which
    // readAccessibility has just updated.
    const bool trusted = readAccessibility();
    writeLine_(QStringLiteral("🔑 X11 display for global shortcuts (key grabs, XTEST): ") +
               (trusted ? QStringLiteral("✅ AVAILABLE")
                        : QStringLiteral("❌ UNAVAILABLE (%1)").arg(shortcutAccessTexts(missingAccess_).reason)));
    return trusted;
}

bool ShortcutManager::readAccessibility()
{
    const platform::Accessibility::Missing missing = accessibility_.missing();
    // std::exchange stores the new reading and returns the old one. Example: Nothing becoming
    // X11Display gives changed true, the permission false, and statesChanged, since state() now
    // answers from unavailableState.
    const bool changed = std::exchange(missingAccess_, missing) != missing;
    setHasAccessibilityPermissions(missing == platform::Accessibility::Missing::Nothing);
    // What state() says of every shortcut follows what is missing.
    if (changed)
        emit statesChanged();
    return hasAccessibilityPermissions_;
}

bool ShortcutManager::requestAccessibilityPermissions()
{
    logDebug(QStringLiteral("Global shortcuts need no grant on X11: checking the display without a prompt"));
    const bool trusted = readAccessibility();
    if (trusted) {
        // Queued, so registration runs in a later event-loop task after this call has returned; an
        // error thrown there cannot reach the caller and is caught inside.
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
        // Only logs; see openAccessibilitySettings.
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
    // Unlike recheckPermissions, a ShortcutError thrown by the registration reaches the caller
    // here.
    if (!checkAccessibilityPermissions()) {
        writeLine_(QStringLiteral("⚠️ No X11 display with XTEST - global shortcuts wait until there is one"));
        return;
    }
    registerShortcuts();
}

void ShortcutManager::recheckPermissions()
{
    // shortcutsRegistered_ is false also after a registration with problems, so each recheck with
    // the display available registers all three again.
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
    // Reads the display again, so it also writes a line and may emit statesChanged.
    return checkAccessibilityPermissions() && shortcutsRegistered_;
}

// ---- registration ----

namespace {

// The combination of an attempt for people: its keys, or the text quoted
// when it names none.
QString keysText(const std::optional<Hotkey>& hotkey, const QString& text)
{
    // Example: no hotkey and the text abc give the text in curly quotes.
    return hotkey ? hotkey->keyLabels() : QStringLiteral("“%1”").arg(text);
}

// "<keys> does not work: <reason>."
QString doesNotWork(const std::optional<Hotkey>& hotkey, const QString& text, const QString& reason)
{
    // The keys and the reason are joined first, then the whole is passed through asSentence.
    return asSentence(QStringLiteral("%1 does not work: %2").arg(keysText(hotkey, text), reason));
}

// A shortcut as the settings set it: the text stored, and the text of the
// combination it stands for, the default's while nothing is stored.
struct SetShortcut {
    // Empty when the setting holds nothing; kept apart so ShortcutState.storedText records that
    // the default was used.
    QString stored;
    // Example: an empty push-to-talk setting gives stored empty and text "⌘Space".
    QString text;
};

SetShortcut setShortcut(const AppSettings& settings, const QString& identifier)
{
    const auto set = [](const QString& stored, const QString& defaultText) {
        return SetShortcut{stored, stored.isEmpty() ? defaultText : stored};
    };
    if (identifier == ShortcutManager::pushToTalkIdentifier)
        return set(settings.pushToTalkShortcut(), ShortcutManager::defaultPushToTalkShortcut);
    if (identifier == ShortcutManager::cyclePresetsIdentifier)
        return set(settings.cyclePresetShortcut(), ShortcutManager::defaultCyclePresetShortcut);
    // Any identifier other than the two above is read as the toggle; the assertion checks this in
    // debug builds only.
    Q_ASSERT(identifier == ShortcutManager::toggleRecordingIdentifier);
    return set(settings.recordShortcut(), ShortcutManager::defaultRecordShortcut);
}

// A validation issue in words for a sentence that names the combination
// already: a reserved key says why in its own words, without the prefix.
QString issueReason(const HotkeyKit::ValidationIssue& issue)
{
    return issue.kind() == HotkeyKit::ValidationIssue::Kind::SystemReserved ? issue.text() : issue.description();
}

// Why the library refused a hot key, in words for people.
QString reasonFor(const HotkeyError& error)
{
    switch (error.kind()) {
    // A blocking conflict with one of the application's own shortcuts is named by that shortcut,
    // e.g. "it is already used for Push-to-Talk"; any other uses the library's description.
    case HotkeyError::Kind::ConflictDetected: {
        const HotkeyConflict& conflict = *error.conflict();
        if (conflict.type.kind() == HotkeyConflict::ConflictType::Kind::Application) {
            if (const std::optional<QString> holder = shortcutName(conflict.type.name()))
                return QStringLiteral("it is already used for %1").arg(*holder);
        }
        return conflict.description;
    }
    case HotkeyError::Kind::InvalidHotkey:
        return issueReason(*error.issue());
    case HotkeyError::Kind::SystemError: {
        // The service's own words come last: "... Status: 10: Another program ...".
        const QString& text = error.text();
        // lastIndexOf finds the last ": ", so only the text after it is kept; with no such
        // separator the whole text is used.
        const qsizetype colon = text.lastIndexOf(QStringLiteral(": "));
        return colon < 0 ? text : text.mid(colon + 2);
    }
    default:
        // Other kinds use the library's full description.
        return error.errorDescription();
    }
}

}  // namespace

// The outcome of one try at one combination for one shortcut; registerToggle may make two.
struct ShortcutManager::Attempt {
    std::optional<Hotkey> hotkey;  // none for a text that names no combination
    bool registered = false;
    QString problem;  // "<keys> does not work: <reason>." when refused

    // The keys when the text could be read, else the text in quotes.
    QString keys(const QString& text) const { return keysText(hotkey, text); }
};

void ShortcutManager::registerShortcuts()
{
    // Thrown before anything is unregistered, so the library's registrations and the stored states
    // stay as they were.
    if (!hasAccessibilityPermissions_)
        throw ShortcutError::missingAccessibilityPermissions();

    // Every registration the library holds goes first, not only the three identifiers', so each
    // shortcut is registered from scratch.
    hotkeyManager_.unregisterAll();
    // didDetectConflict adds to metConflicts_ at once, outside its queued task, so conflicts
    // reported during these registrations are in it by the erase below.
    metConflicts_.clear();
    // Set by attempt() on EventMonitoringUnavailable; setState runs after the shortcut's own
    // attempt, so from that shortcut on no problem toast is posted in this pass.
    monitoringUnavailable_ = false;
    setState(toggleRecordingIdentifier, registerToggle());
    // With push-to-talk off nothing is registered for it and its state is erased.
    setState(pushToTalkIdentifier, settings_.enablePushToTalk() ? std::optional(registerPushToTalk()) : std::nullopt);
    setState(cyclePresetsIdentifier, registerCyclePresets());
    // A warning is told again only after its hot key was away for a while.
    std::erase_if(toldConflicts_, [this](const QString& told) { return !metConflicts_.contains(told); });

    // Only stored states count, so push-to-talk while off is left out; a toggle that fell back has
    // a problem and makes the whole incomplete.
    const bool complete = std::all_of(states_.begin(), states_.end(), [](const auto& entry) {
        return entry.second.problem.isEmpty();
    });
    setShortcutsRegistered(complete);
    writeLine_(complete ? QStringLiteral("✅ Keyboard shortcuts registered successfully")
                        : QStringLiteral("⚠️ Keyboard shortcuts registered, some of them with problems"));
}

ShortcutManager::Attempt ShortcutManager::attempt(const QString& name, const QString& text,
                                                  const std::function<void(const Hotkey&)>& registerWith)
{
    Attempt result;
    QString reason;
    try {
        // Throws ShortcutError when the text cannot be read, leaving result.hotkey empty;
        // registerWith may throw HotkeyError from the library.
        result.hotkey = hotkeyFor(text, name);
        registerWith(*result.hotkey);
        result.registered = true;
        // A success resets the once-only flag, so a later monitoring failure is toasted again.
        monitoringFailureTold_ = false;
        return result;
    } catch (const HotkeyError& error) {
        reason = reasonFor(error);
        if (error.kind() == HotkeyError::Kind::EventMonitoringUnavailable)
            monitoringUnavailable_ = true;
        writeLine_(QStringLiteral("❌ Failed to register %1 %2: %3").arg(name, result.keys(text), error.errorDescription()));
        // Only the latest failure is kept; with several refusals in one pass, the last one wins.
        setLastError(ShortcutError::registrationFailed(name, error.errorDescription()));
    } catch (const ShortcutError& error) {
        // Only hotkeyFor throws ShortcutError here, for a text no parser reads; other exception
        // types are not caught.
        reason = QStringLiteral("it is not a key combination");
        writeLine_(QStringLiteral("❌ Failed to register %1: %2").arg(name, error.debugDescription()));
        setLastError(error);
    }
    result.problem = doesNotWork(result.hotkey, text, reason);
    return result;
}

ShortcutState ShortcutManager::registerToggle()
{
    const auto [stored, text] = setShortcut(settings_, toggleRecordingIdentifier);
    // The library keeps the callback; the guarded pointer makes a press after the manager is
    // destroyed do nothing.
    const QPointer<ShortcutManager> self(this);
    const auto registerWith = [this, self](const Hotkey& hotkey) {
        hotkeyManager_.registerHotkey(toggleRecordingIdentifier, hotkey, [self] {
            if (!self)
                return;
            // Decided by isRecordingShortcutActive_, which overlay views and push-to-talk also
            // set, so one press stops a recording that started elsewhere.
            if (self->isRecordingShortcutActive_)
                self->stopRecordingFromShortcut();
            else
                self->startRecordingFromShortcut();
        });
    };
    const Attempt asked = attempt(kRecordingToggle, text, registerWith);
    if (asked.registered) {
        writeLine_(QStringLiteral("✅ Registered recording toggle: ") + asked.hotkey->keyLabels());
        return {stored, asked.hotkey, {}};
    }
    // Empty stored text means the default itself failed; trying it again would repeat the same
    // attempt.
    if (stored.isEmpty())
        return {stored, std::nullopt, asked.problem};
    // A stored text that cannot be used (unreadable, refused, held by
    // another program) would leave no way to start a recording at all, on
    // every start: the default stands in, and the user is told.
    const Attempt fallback = attempt(kRecordingToggle, defaultRecordShortcut, registerWith);
    if (!fallback.registered) {
        QString alsoRefused = fallback.problem;
        // Example: "<keys> does not work: <reason>." becomes "<keys> does not work either:
        // <reason>.", joined after the first problem.
        alsoRefused.replace(QStringLiteral(" does not work"), QStringLiteral(" does not work either"));
        return {stored, std::nullopt, asked.problem + QLatin1Char(' ') + alsoRefused};
    }
    writeLine_(QStringLiteral("⚠️ Recording toggle falls back to ") + fallback.hotkey->keyLabels());
    // storedText stays the user's text while registered holds the default, so toggleHotkey reports
    // the default, and the problem keeps shortcutsRegistered_ false.
    return {stored, fallback.hotkey,
            asked.problem + QStringLiteral(" %1 works instead.").arg(fallback.hotkey->keyLabels())};
}

ShortcutState ShortcutManager::registerPushToTalk()
{
    const auto [stored, text] = setShortcut(settings_, pushToTalkIdentifier);
    const QPointer<ShortcutManager> self(this);
    const Attempt result = attempt(kPushToTalk, text, [this, self](const Hotkey& hotkey) {
        // A blocking conflict is only written out, the first one found; whether the combination is
        // taken is left to registerHoldAndRelease.
        const std::vector<HotkeyConflict> conflicts = hotkeyManager_.checkConflicts(hotkey);
        const auto blocking = std::find_if(conflicts.begin(), conflicts.end(), [](const HotkeyConflict& conflict) {
            return conflict.severity == HotkeyConflict::ConflictSeverity::Blocking;
        });
        if (blocking != conflicts.end())
            writeLine_(QStringLiteral("⚠️ Push-to-talk conflicts with: ") + blocking->description);
        // Press and release get separate callbacks; pushToTalkPressed ignores repeats until the
        // release.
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
    });
    if (!result.registered)
        return {stored, std::nullopt, result.problem};
    writeLine_(QStringLiteral("✅ Registered push-to-talk: ") + result.hotkey->keyLabels() + QStringLiteral(" (hold)"));
    return {stored, result.hotkey, {}};
}

ShortcutState ShortcutManager::registerCyclePresets()
{
    // An empty setting registers the default text, as setShortcut supplies it.
    const auto [stored, text] = setShortcut(settings_, cyclePresetsIdentifier);
    const QPointer<ShortcutManager> self(this);
    const Attempt result = attempt(kCyclePresets, text, [this, self](const Hotkey& hotkey) {
        hotkeyManager_.registerHotkey(cyclePresetsIdentifier, hotkey, [self] {
            if (self)
                self->cyclePresetsFromShortcut();
        });
    });
    if (!result.registered)
        return {stored, std::nullopt, result.problem};
    writeLine_(QStringLiteral("✅ Registered cycle presets: ") + result.hotkey->keyLabels());
    return {stored, result.hotkey, {}};
}

void ShortcutManager::setState(const QString& identifier, std::optional<ShortcutState> state)
{
    // registerShortcuts runs only with nothing missing, so previous is the stored entry here, not
    // an unavailable state.
    const std::optional<ShortcutState> previous = this->state(identifier);
    // An unchanged state posts nothing and emits nothing, so a repeated registration with the same
    // refusal stays silent.
    if (previous == state)
        return;
    // A problem is told once, again only when it changes (the previous state
    // holds what was told); monitoring that cannot start is told once for all.
    const QString problem = state ? state->problem : QString();
    // Example: the toggle's problem going from empty to "<keys> does not work: …" posts a toast;
    // the same problem on the next pass does not.
    if (!problem.isEmpty() && problem != (previous ? previous->problem : QString()) && !monitoringUnavailable_) {
        post(notifications::showErrorToast,
             {{QStringLiteral("message"), QStringLiteral("%1 shortcut: %2 You can choose another on the Shortcuts page of "
                                                         "Ondral's settings.")
                                              .arg(*shortcutName(identifier), problem)}});
    }
    // A missing state removes the entry, so state() gives none, as for push-to-talk while off.
    if (state)
        states_.insert_or_assign(identifier, *state);
    else
        states_.erase(identifier);
    emit statesChanged();
}

std::optional<ShortcutState> ShortcutManager::state(const QString& identifier) const
{
    // While anything is missing, every shortcut is reported as not working, whatever states_ still
    // holds.
    if (missingAccess_ != platform::Accessibility::Missing::Nothing)
        return unavailableState(identifier);
    const auto found = states_.find(identifier);
    return found == states_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<ShortcutState> ShortcutManager::unavailableState(const QString& identifier) const
{
    // Nothing is registered while global shortcuts are unavailable, whatever
    // an earlier registration left: each shortcut as set does not work, and why.
    const std::optional<QString> name = shortcutName(identifier);
    // No state for an identifier of another application, or for push-to-talk while it is off.
    if (!name || (identifier == pushToTalkIdentifier && !settings_.enablePushToTalk()))
        return std::nullopt;
    const auto [stored, text] = setShortcut(settings_, identifier);
    std::optional<Hotkey> hotkey;
    try {
        // Parsed only to name the keys in the problem; unreadable text is quoted instead.
        hotkey = hotkeyFor(text, *name);
    } catch (const ShortcutError&) {
        // Named by its text.
    }
    return ShortcutState{stored, std::nullopt, doesNotWork(hotkey, text, shortcutAccessTexts(missingAccess_).reason)};
}

std::optional<Hotkey> ShortcutManager::toggleHotkey() const
{
    const auto [stored, text] = setShortcut(settings_, toggleRecordingIdentifier);
    // The state is used only while its stored text still matches the settings; it gives the
    // fallback default, or none when registration failed or access is missing. After the setting
    // changes, the new text is parsed instead.
    if (const std::optional<ShortcutState> toggle = state(toggleRecordingIdentifier); toggle && toggle->storedText == stored)
        return toggle->registered;
    try {
        return hotkeyFor(text, kRecordingToggle);
    } catch (const ShortcutError&) {
        return std::nullopt;
    }
}

Hotkey ShortcutManager::hotkeyFor(const QString& text, const QString& shortcutName)
{
    // The library's parser goes first; ours reads the symbol and word forms it may not.
    if (std::optional<Hotkey> hotkey = HotkeyKit::HotkeyParser::parse(text))
        return *hotkey;
    if (std::optional<Hotkey> hotkey = parseShortcut(text))
        return *hotkey;
    throw ShortcutError::registrationFailed(shortcutName, QStringLiteral("Invalid shortcut format: ") + text);
}

std::optional<Hotkey> ShortcutManager::parseShortcut(const QString& text)
{
    // Example: "cmd shift r" becomes "CMDSHIFTR".
    QString upper = text;
    upper.remove(QLatin1Char(' '));
    upper = upper.toUpper();

    ModifierSet modifiers;
    // Substring tests: a sign anywhere in the text sets its modifier.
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
    // Every modifier sign is removed to leave the key: "CMDSHIFTR" gives "R", "⌥⌘P" gives "P".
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
    // Modifiers with no key ("cmd" leaves nothing) or several keys ("RR") name no combination.
    if (!key)
        return std::nullopt;
    // Every combination read here is a tap, never hold and release.
    return Hotkey(*key, modifiers, HotkeyKit::HotkeyBehavior::tap());
}

ShortcutCheck ShortcutManager::checkShortcut(const Hotkey& hotkey, const QString& identifier) const
{
    ShortcutCheck check;
    const HotkeyKit::HotkeyValidationResult validation = hotkeyManager_.validate(hotkey);
    if (!validation.isValid) {
        // Only the first issue is given; an invalid result without issues gets a generic text.
        check.refusal = validation.issues.empty() ? QStringLiteral("Invalid combination") : issueReason(validation.issues.front());
        return check;
    }
    for (const HotkeyConflict& conflict : hotkeyManager_.checkConflicts(hotkey)) {
        const bool isApplication = conflict.type.kind() == HotkeyConflict::ConflictType::Kind::Application;
        if (isApplication && conflict.type.name() == identifier)
            continue;  // the shortcut's own registration
        // Non-blocking conflicts are kept in the order the library reports them.
        if (conflict.severity != HotkeyConflict::ConflictSeverity::Blocking) {
            check.conflicts.push_back(conflict);
            continue;
        }
        // Only the first blocking conflict makes the refusal; later blocking ones are dropped.
        if (check.refusal)
            continue;
        const std::optional<QString> holder = isApplication ? shortcutName(conflict.type.name()) : std::nullopt;
        // Example: a blocking conflict with the push-to-talk registration gives "Already used for
        // Push-to-Talk".
        check.refusal = holder ? QStringLiteral("Already used for %1").arg(*holder)
                               : HotkeyError::conflictDetected(conflict).errorDescription();
    }
    return check;
}

// ---- actions ----

void ShortcutManager::startRecordingFromShortcut()
{
    writeLine_(QStringLiteral("🎤 Starting recording..."));
    // The flag is set before the notification is posted, so the next toggle press stops the
    // recording.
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
    // Also marks the recording active, so a toggle press during the hold stops it.
    setRecordingShortcutActive(true);
    post(notifications::startRecordingShortcut);
}

void ShortcutManager::pushToTalkReleased()
{
    // A release without a counted press posts nothing.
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
    // Any kind other than FailedToCreateEventHandler is labelled failedToRegisterHotkey.
    const QString debugText = QStringLiteral("%1(status: %2)")
                                  .arg(error.kind() == HotkeyKit::EventMonitorError::Kind::FailedToCreateEventHandler
                                           ? QStringLiteral("failedToCreateEventHandler")
                                           : QStringLiteral("failedToRegisterHotkey"))
                                  .arg(error.status());
    const QString description = error.errorDescription();
    // Every shortcut of a registration meets the same failure: told once,
    // until monitoring works again.
    const bool tell = !std::exchange(monitoringFailureTold_, true);
    // The console line, lastError and toast come in a later event-loop task; tell was decided now,
    // at the callback.
    QMetaObject::invokeMethod(
        this,
        [this, debugText, description, tell] {
            writeLine_(QStringLiteral("❌ Failed to start monitoring: ") + debugText);
            setLastError(ShortcutError::registrationFailed(QStringLiteral("Global Monitoring"), description));
            if (tell)
                post(notifications::showErrorToast, {{QStringLiteral("message"), QStringLiteral("Failed to start keyboard monitoring")}});
        },
        Qt::QueuedConnection);
}

void ShortcutManager::conflictsShown(const std::vector<HotkeyConflict>& conflicts)
{
    // Marks the warnings as told, so didDetectConflict posts no toast for them; they stay marked
    // only if the next registration meets them again.
    for (const HotkeyConflict& conflict : conflicts)
        toldConflicts_.insert(conflictKey(conflict));
}

void ShortcutManager::didDetectConflict(HotkeyKit::HotkeyManager&, const HotkeyConflict& conflict)
{
    // A registration repeated with the same outcome tells nothing new.
    const QString key = conflictKey(conflict);
    // Recorded at once, not in the queued task, so registerShortcuts sees it when it prunes
    // toldConflicts_.
    metConflicts_.insert(key);
    QMetaObject::invokeMethod(
        this,
        [this, conflict, key] {
            writeLine_(QStringLiteral("⚠️ Shortcut conflict detected: ") + conflict.description);
            // Only warnings are toasted, each once: insert returns false for a key already told.
            if (conflict.severity != HotkeyConflict::ConflictSeverity::Warning || !toldConflicts_.insert(key).second)
                return;
            // System conflicts are named "System"; others by the conflict type's name.
            const QString name = conflict.type.kind() == HotkeyConflict::ConflictType::Kind::System ? QStringLiteral("System")
                                                                                                  : conflict.type.name();
            post(notifications::showErrorToast, {{QStringLiteral("message"), QStringLiteral("Shortcut may conflict with ") + name}});
        },
        Qt::QueuedConnection);
}

// ---- published state ----

void ShortcutManager::setRecordingShortcutActive(bool active)
{
    // Each setter emits only on a real change.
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
    // Emits on every call, even when the error equals the previous one.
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
    // The notification name is read as Latin-1.
    notifications_.post(QString::fromLatin1(name), userInfo);
}

}  // namespace ondral
