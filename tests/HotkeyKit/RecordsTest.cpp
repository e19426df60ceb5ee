// Conflict and validation records, the library's errors, the validation
// rules, the conflict check and the registry.
#include "HotkeyKit/Configuration.h"
#include "HotkeyKit/ConflictResolver.h"
#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/HotkeyRegistry.h"
#include "HotkeyKit/HotkeyValidator.h"

#include "platform/fake/ManualClock.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace HotkeyKit;
using Severity = HotkeyConflict::ConflictSeverity;
using ConflictType = HotkeyConflict::ConflictType;

namespace {

constexpr ModifierSet kCmd = ModifierSet::command;
constexpr ModifierSet kCtrl = ModifierSet::control;

// Builds a registration with a no-op tap action and fixed metadata: a fixed UTC time, an empty
// second field and a count of 0. Later tests rely on these values, e.g. the trigger count starts
// from this 0 and the fixed time must survive every recorded trigger.
HotkeyRegistration registrationOf(const char* identifier, Hotkey hotkey)
{
    return {identifier, hotkey, HotkeyAction::tap([] {}), {QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC), {}, 0}};
}

// When no severity or text is passed, each conflict type supplies its own. System and application
// conflicts default to Blocking and common-application ones to Warning. The application name or
// identifier is spliced into the default description, e.g. "x.y" becomes "Already registered as
// 'x.y'".
TEST(HotkeyConflict, DefaultsFollowTheType)
{
    const Hotkey hotkey(KeyCode::K, kCmd);
    const HotkeyConflict system(hotkey, ConflictType::system());
    EXPECT_EQ(system.severity, Severity::Blocking);
    EXPECT_EQ(system.description, QStringLiteral("Reserved by system"));
    const HotkeyConflict common(hotkey, ConflictType::commonApplication(QStringLiteral("Most Apps")));
    EXPECT_EQ(common.severity, Severity::Warning);
    EXPECT_EQ(common.description, QStringLiteral("Commonly used by Most Apps"));
    const HotkeyConflict application(hotkey, ConflictType::application(QStringLiteral("x.y")));
    EXPECT_EQ(application.severity, Severity::Blocking);
    EXPECT_EQ(application.description, QStringLiteral("Already registered as 'x.y'"));

    // Severity orders from most to least serious, so Blocking compares lowest. Raw values 0 to 2
    // map to severities with 2 being Informational, and 3 is out of range and yields no severity.
    EXPECT_LT(Severity::Blocking, Severity::Warning);
    EXPECT_LT(Severity::Warning, Severity::Informational);
    EXPECT_EQ(HotkeyConflict::severityFromRawValue(2), Severity::Informational);
    EXPECT_EQ(HotkeyConflict::severityFromRawValue(3), std::nullopt);
}

// Each issue renders its own sentence. The missing-modifier text changes with whether a suggestion
// set was given and lists the suggested modifiers Shift before Super. A conflict issue reuses the
// conflict's own description verbatim, here the custom "Custom" rather than the system default.
TEST(ValidationIssue, Texts)
{
    const HotkeyConflict conflict(Hotkey(KeyCode::K, kCmd), ConflictType::system(), Severity::Blocking, QStringLiteral("Custom"));
    const std::pair<ValidationIssue, const char*> cases[] = {
        {ValidationIssue::missingModifiers(std::nullopt), "This key requires at least one modifier (Ctrl, Alt, Shift or Super)"},
        {ValidationIssue::missingModifiers(kCmd), "This key requires modifiers. Try: Super"},
        {ValidationIssue::missingModifiers(ModifierSet::commandShift), "This key requires modifiers. Try: Shift+Super"},
        {ValidationIssue::systemReserved(QStringLiteral("Dock")), "Reserved by system: Dock"},
        {ValidationIssue::inaccessible(QStringLiteral("no display")), "Cannot register: no display"},
        {ValidationIssue::conflict(conflict), "Custom"},
        {ValidationIssue::invalidCombination(QStringLiteral("odd")), "Invalid combination: odd"},
    };
    for (const auto& [issue, text] : cases)
        EXPECT_EQ(issue.description(), QString::fromUtf8(text));
    // valid() carries no issues at all, while invalid() wraps exactly the one issue it is given
    // and clears isValid.
    EXPECT_TRUE(HotkeyValidationResult::valid().isValid);
    EXPECT_TRUE(HotkeyValidationResult::valid().issues.empty());
    const auto invalid = HotkeyValidationResult::invalid(ValidationIssue::inaccessible(QStringLiteral("x")));
    EXPECT_FALSE(invalid.isValid);
    EXPECT_EQ(invalid.issues.size(), 1u);
}

// One row per error: the expected description plus the optional failure reason and recovery
// suggestion. nullopt means the error must return none, not an empty string.
struct ErrorTexts {
    HotkeyError error;
    const char* description;
    std::optional<const char*> reason;
    std::optional<const char*> suggestion;
};

// Most errors have no failure reason; only the permission, system and monitoring errors supply
// one. The suggestion for conflictDetected follows the conflict: a Warning suggests another
// combination, an Informational one gives none, and a system conflict asks for a different
// combination.
TEST(HotkeyError, DescriptionReasonAndSuggestion)
{
    const Hotkey hotkey(KeyCode::V, kCmd);
    const ErrorTexts cases[] = {
        {HotkeyError::insufficientPermissions(RequiredPermission::InputMonitoring), "Missing required permission: Input Monitoring",
         "Input Monitoring permission is required for global hotkeys",
         "Start Ondral in an X11 session, where key grabs see the keyboard; no setting grants it"},
        {HotkeyError::invalidHotkey(ValidationIssue::missingModifiers(kCmd)), "Invalid hotkey: This key requires modifiers. Try: Super",
         std::nullopt, "Add at least one modifier key (Ctrl, Alt, Shift or Super)"},
        {HotkeyError::invalidHotkey(ValidationIssue::invalidCombination(QStringLiteral("x"))), "Invalid hotkey: Invalid combination: x",
         std::nullopt, "Use a valid key combination"},
        {HotkeyError::hotkeyAlreadyRegistered(QStringLiteral("a.b")), "A hotkey is already registered with identifier 'a.b'",
         std::nullopt, "Unregister the existing hotkey first or use a different identifier"},
        {HotkeyError::conflictDetected(HotkeyConflict(hotkey, ConflictType::commonApplication(QStringLiteral("Most Apps")),
                                                      Severity::Warning, QStringLiteral("Paste"))),
         "Hotkey conflict: Paste", std::nullopt, "Consider using a different combination to avoid conflicts"},
        {HotkeyError::conflictDetected(HotkeyConflict(hotkey, ConflictType::commonApplication(QStringLiteral("Web Browsers")),
                                                      Severity::Informational, QStringLiteral("Reload"))),
         "Hotkey conflict: Reload", std::nullopt, std::nullopt},
        {HotkeyError::conflictDetected(HotkeyConflict(hotkey, ConflictType::system())), "Hotkey conflict: Reserved by system",
         std::nullopt, "Choose a different key combination"},
        {HotkeyError::invalidIdentifier(QStringLiteral("r")), "Invalid identifier: r", std::nullopt,
         "Use alphanumeric characters and dots for namespacing (e.g., 'app.action')"},
        {HotkeyError::hotkeyNotRegistered(QStringLiteral("a.b")), "No hotkey registered with identifier 'a.b'", std::nullopt,
         "Register the hotkey before attempting to use it"},
        {HotkeyError::actionFailed(QStringLiteral("boom")), "Hotkey action failed: boom", std::nullopt,
         "Check the action implementation for errors"},
        {HotkeyError::systemError(QStringLiteral("M"), -9878), "System error (-9878): M", "The X server refused the key grab (error -9878)",
         "Try restarting the application"},
        {HotkeyError::invalidCombination(QStringLiteral("r")), "Invalid hotkey combination: r", std::nullopt, "Choose a valid key combination"},
        {HotkeyError::missingModifiers(ModifierSet::none), "Hotkey requires modifiers. Try adding: No modifiers", std::nullopt,
         "Add the suggested modifiers: No modifiers"},
        {HotkeyError::missingModifiers(ModifierSet::commandShift), "Hotkey requires modifiers. Try adding: Shift+Super", std::nullopt,
         "Add the suggested modifiers: Shift+Super"},
        {HotkeyError::eventMonitoringUnavailable(), "Keyboard event monitoring is not available",
         "The X11 hot-key monitor cannot reach the X display", "Start Ondral in an X11 session, whose display takes key grabs"},
        {HotkeyError::platformNotSupported(), "This platform is not supported", std::nullopt, "Global shortcuts need an X11 session"},
        {HotkeyError::monitoringNotActive(), "Hotkey monitoring is not active", std::nullopt, "Ensure at least one hotkey is registered"},
    };
    // SCOPED_TRACE labels any failure with the row's description, since the rows share no other
    // name.
    for (const ErrorTexts& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.description));
        // what() must equal the description, so the std::exception text and errorDescription()
        // agree byte for byte for these ASCII strings.
        EXPECT_STREQ(c.error.what(), c.description);
        // The optionals are compared whole, so an error that returns a reason where the row
        // expects none fails as well.
        EXPECT_EQ(c.error.failureReason(), c.reason ? std::optional(QString::fromUtf8(*c.reason)) : std::nullopt);
        EXPECT_EQ(c.error.recoverySuggestion(), c.suggestion ? std::optional(QString::fromUtf8(*c.suggestion)) : std::nullopt);
    }
    // The category predicates do not simply follow the message: hotkeyAlreadyRegistered counts as
    // a conflict error while invalidIdentifier does not. missingModifiers counts as a validation
    // error and systemError does not.
    EXPECT_TRUE(HotkeyError::insufficientPermissions(RequiredPermission::Accessibility).isPermissionError());
    EXPECT_TRUE(HotkeyError::hotkeyAlreadyRegistered(QStringLiteral("x")).isConflictError());
    EXPECT_FALSE(HotkeyError::invalidIdentifier(QStringLiteral("x")).isConflictError());
    EXPECT_TRUE(HotkeyError::missingModifiers(kCmd).isValidationError());
    EXPECT_FALSE(HotkeyError::systemError(QStringLiteral("x"), 1).isValidationError());

    // Event-monitor errors append the raw status code after "Status:" unchanged, negative values
    // included.
    EXPECT_EQ(EventMonitorError::failedToCreateEventHandler(-9878).errorDescription(),
              QStringLiteral("Failed to start the X11 hot-key monitor. Status: -9878"));
    EXPECT_EQ(EventMonitorError::failedToRegisterHotkey(10).errorDescription(), QStringLiteral("Failed to register hotkey. Status: 10"));
}

TEST(RequiredPermission, NamesLinksAndInstructions)
{
    // fromRawValue matches the case name exactly, so the lower-case spelling yields no permission.
    EXPECT_EQ(RequiredPermission::fromRawValue(QStringLiteral("Accessibility")), RequiredPermission(RequiredPermission::Accessibility));
    EXPECT_EQ(RequiredPermission::fromRawValue(QStringLiteral("accessibility")), std::nullopt);
    EXPECT_EQ(RequiredPermission(RequiredPermission::InputMonitoring).description(), QStringLiteral("Input Monitoring"));
    // settingsURL returns an optional; both permissions are expected to carry one, and its string
    // form is compared in full.
    EXPECT_EQ(RequiredPermission(RequiredPermission::Accessibility).settingsURL()->toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    EXPECT_EQ(RequiredPermission(RequiredPermission::InputMonitoring).settingsURL()->toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"));
    EXPECT_EQ(RequiredPermission(RequiredPermission::Accessibility).instructions(),
              QStringLiteral("Start Ondral in an X11 session whose X server offers XTEST; no setting grants it"));
}

TEST(Configuration, NamedConstants)
{
    // Both configs are built as constexpr, so the named constructors must be usable at compile
    // time.
    constexpr ValidationConfig standard = ValidationConfig::standard();
    constexpr ValidationConfig strict = ValidationConfig::strict();
    // standard and strict validation configs agree on all four flags checked here. Among the
    // conflict configs, the difference tested is whether application conflicts block.
    EXPECT_EQ(std::tie(standard.requireModifiers, standard.checkSystemConflicts, standard.checkApplicationConflicts, standard.allowModifierKeys),
              std::tie(strict.requireModifiers, strict.checkSystemConflicts, strict.checkApplicationConflicts, strict.allowModifierKeys));
    EXPECT_FALSE(ConflictConfig::standard().applicationConflictsBlocking);
    EXPECT_TRUE(ConflictConfig::strict().applicationConflictsBlocking);
    EXPECT_EQ(HotkeyConfig::minimal().checkConflicts, false);
    // Exact == on doubles, so these constants must be exactly the literals 30.0 and 0.3.
    EXPECT_EQ(TimerConfig::standard().recordingAutoCancelTimeout, 30.0);
    EXPECT_EQ(UIConfig::standard().opacity.disabled, 0.3);
}

struct ValidationCase {
    Hotkey hotkey;
    std::optional<const char*> issue;  // the text of the one issue, if any
};

// The validator runs the requirement rule, then the modifier-key rule. Function keys, Escape, both
// deletes, Function and media keys pass bare. Letters, space, tab, return, navigation, keypad,
// caps lock and bare modifier keys need a modifier, suggested as Super. A modifier key that is
// also in its own modifier set is refused. Adding a different modifier is accepted, e.g. Super key
// with Shift.
TEST(StandardHotkeyValidator, ModifierRulesOfTheManager)
{
    const StandardHotkeyValidator validator({std::make_shared<ModifierRequirementRule>(), std::make_shared<ModifierKeyRule>()});
    const char* needsCmd = "This key requires modifiers. Try: Super";
    // A modifier set made only of bits the system cannot see, such as function alone, still counts
    // as missing modifiers. Adding option to function makes the letter valid.
    const ValidationCase cases[] = {
        {Hotkey(KeyCode::F5), std::nullopt},
        {Hotkey(KeyCode::Escape), std::nullopt},
        {Hotkey(KeyCode::Delete), std::nullopt},
        {Hotkey(KeyCode::ForwardDelete), std::nullopt},
        {Hotkey(KeyCode::Function), std::nullopt},
        {Hotkey(KeyCode::VolumeUp), std::nullopt},
        {Hotkey(KeyCode::Mute), std::nullopt},
        {Hotkey(KeyCode::A), needsCmd},
        {Hotkey(KeyCode::Space), needsCmd},
        {Hotkey(KeyCode::Tab), needsCmd},
        {Hotkey(KeyCode::Return), needsCmd},
        {Hotkey(KeyCode::Home), needsCmd},
        {Hotkey(KeyCode::UpArrow), needsCmd},
        {Hotkey(KeyCode::Keypad5), needsCmd},
        {Hotkey(KeyCode::CapsLock), needsCmd},
        {Hotkey(KeyCode::Command), needsCmd},
        // Only modifiers the system cannot see: the bare key would be grabbed.
        {Hotkey(KeyCode::A, ModifierSet::function), needsCmd},
        {Hotkey(KeyCode::A, ModifierSet(32 | 64)), needsCmd},
        {Hotkey(KeyCode::Command, kCmd), "Invalid combination: Cannot use Super as both key and modifier"},
        {Hotkey(KeyCode::RightShift, ModifierSet::commandOptionControlShift), "Invalid combination: Cannot use Shift as both key and modifier"},
        {Hotkey(KeyCode::RightOption, ModifierSet::optionShift), "Invalid combination: Cannot use Alt as both key and modifier"},
        {Hotkey(KeyCode::Control, ModifierSet::control), "Invalid combination: Cannot use Ctrl as both key and modifier"},
        {Hotkey(KeyCode::Command, ModifierSet::shift), std::nullopt},
        {Hotkey(KeyCode::Function, ModifierSet::function), std::nullopt},
        {Hotkey(KeyCode::R, ModifierSet::commandShift), std::nullopt},
        {Hotkey(KeyCode::A, ModifierSet::function | ModifierSet::option), std::nullopt},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.hotkey.debugDescription()));
        // Each case is checked under tap, hold-and-release and repeat, so the rules must give the
        // same answer whatever the behaviour.
        for (HotkeyBehavior behavior : {HotkeyBehavior::tap(), HotkeyBehavior::holdAndRelease(), HotkeyBehavior::repeat(0.5)}) {
            Hotkey hotkey = c.hotkey;
            hotkey.behavior = behavior;
            const HotkeyValidationResult result = validator.validate(hotkey);
            EXPECT_EQ(result.isValid, !c.issue.has_value());
            // ASSERT ends this case before front() would read an empty issue list.
            ASSERT_EQ(result.issues.size(), c.issue ? 1u : 0u);
            if (c.issue) {
                EXPECT_EQ(result.issues.front().description(), QString::fromUtf8(*c.issue));
            }
        }
    }
    // Beyond its text, the missing-modifier issue exposes its kind and the suggested set, kCmd,
    // for callers that offer a fix.
    const auto missing = validator.validate(Hotkey(KeyCode::A)).issues.front();
    EXPECT_EQ(missing.kind(), ValidationIssue::Kind::MissingModifiers);
    EXPECT_EQ(missing.suggestion(), kCmd);
    // With no rules the validator accepts anything, even a bare letter.
    EXPECT_TRUE(StandardHotkeyValidator({}).validate(Hotkey(KeyCode::A)).isValid);
}

TEST(PasteKeyRule, RefusesTheDesktopsPasteKeysOnly)
{
    const PasteKeyRule rule;
    const ValidationCase cases[] = {
        {Hotkey(KeyCode::V, kCtrl), "Ctrl+V is a paste key, and Ondral pastes with it"},
        {Hotkey(KeyCode::V, kCtrl | ModifierSet::shift), "Ctrl+Shift+V is a paste key, and Ondral pastes with it"},
        {Hotkey(KeyCode::Help, ModifierSet::shift), "Shift+Insert is a paste key, and Ondral pastes with it"},
        // The function bit is no key the desktop sees: the grab would be Ctrl+V.
        {Hotkey(KeyCode::V, kCtrl | ModifierSet::function), "Ctrl+V is a paste key, and Ondral pastes with it"},
        {Hotkey(KeyCode::V, kCmd), std::nullopt},
        {Hotkey(KeyCode::V, kCtrl | ModifierSet::option), std::nullopt},
        {Hotkey(KeyCode::V, ModifierSet::shift), std::nullopt},
        {Hotkey(KeyCode::Help, kCtrl), std::nullopt},
        {Hotkey(KeyCode::Help, ModifierSet::shift | ModifierSet::command), std::nullopt},
        {Hotkey(KeyCode::C, kCtrl), std::nullopt},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.hotkey.debugDescription()));
        // The rule yields at most one issue, of kind SystemReserved, and its text names the
        // combination as the desktop would grab it.
        const std::optional<ValidationIssue> issue = rule.validate(c.hotkey);
        ASSERT_EQ(issue.has_value(), c.issue.has_value());
        if (c.issue) {
            EXPECT_EQ(issue->kind(), ValidationIssue::Kind::SystemReserved);
            EXPECT_EQ(issue->text(), QString::fromUtf8(*c.issue));
        }
    }
}

struct ConflictCase {
    Hotkey hotkey;
    // Each tuple gives the kind, severity and description of one conflict, in the order
    // checkConflicts must return them.
    std::vector<std::tuple<ConflictType::Kind, Severity, const char*>> expected;
};

TEST(ConflictResolver, FindsRegistrySystemAndCommonApplicationConflictsInSeverityOrder)
{
    // One registration, "X" on Ctrl+S, so that case reports both a registry conflict and a
    // common-application one.
    auto registry = std::make_shared<HotkeyRegistry>();
    registry->registerHotkey(registrationOf("X", Hotkey(KeyCode::S, kCtrl)));
    const ConflictResolver resolver(registry);
    using K = ConflictType::Kind;
    // For Ctrl+S the registry's Blocking application conflict comes first, then the table's
    // "saving" Warning, matching severity order. Super+S finds nothing because the table keys on
    // Ctrl. Bare F11 hits a system entry but Shift+F11 does not, so matching compares the whole
    // modifier set. A held Ctrl+C still finds "copying", so behaviour is ignored.
    const ConflictCase cases[] = {
        {Hotkey(KeyCode::Space, kCmd), {{K::System, Severity::Blocking, "Spotlight Search"}}},
        {Hotkey(KeyCode::C, kCtrl, HotkeyBehavior::holdAndRelease()), {{K::CommonApplication, Severity::Warning, "copying"}}},
        {Hotkey(KeyCode::R, ModifierSet::commandShift), {}},
        {Hotkey(KeyCode::P, ModifierSet::commandOption), {}},
        {Hotkey(KeyCode::F11), {{K::System, Severity::Blocking, "Show Desktop"}}},
        {Hotkey(KeyCode::F11, ModifierSet::shift), {}},
        {Hotkey(KeyCode::S, kCtrl), {{K::Application, Severity::Blocking, "Already registered as 'X'"}, {K::CommonApplication, Severity::Warning, "saving"}}},
        {Hotkey(KeyCode::S, kCmd), {}},
        {Hotkey(KeyCode::UpArrow, ModifierSet::control), {{K::System, Severity::Blocking, "Mission Control"}}},
        {Hotkey(KeyCode::Escape, ModifierSet::commandOption), {{K::System, Severity::Blocking, "Force Quit Applications"}}},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.hotkey.description()));
        const std::vector<HotkeyConflict> found = resolver.checkConflicts(c.hotkey);
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].type.kind(), std::get<0>(c.expected[i]));
            EXPECT_EQ(found[i].severity, std::get<1>(c.expected[i]));
            EXPECT_EQ(found[i].description, QString::fromUtf8(std::get<2>(c.expected[i])));
            // Each conflict carries back the hotkey that was asked about, behaviour included.
            EXPECT_EQ(found[i].hotkey, c.hotkey);
        }
    }
    // The registry conflict's type names the identifier it collides with, not the hotkey.
    EXPECT_EQ(resolver.checkConflicts(Hotkey(KeyCode::S, kCtrl)).front().type, ConflictType::application(QStringLiteral("X")));
    // The system table is checked for exactly 14 entries.
    EXPECT_EQ(ConflictResolver::systemHotkeys().size(), 14u);
}

TEST(AppHotKeys, TheApplicationShortcutsOfLinux)
{
    const QString most = QStringLiteral("most applications");
    const struct {
        Hotkey hotkey;
        const char* keys;
        const char* use;
        QString appName;
        Severity severity;
    } entries[] = {
        {Hotkey(KeyCode::C, kCtrl), "Ctrl+C", "copying", most, Severity::Warning},
        {Hotkey(KeyCode::V, kCtrl), "Ctrl+V", "pasting", most, Severity::Warning},
        {Hotkey(KeyCode::X, kCtrl), "Ctrl+X", "cutting", most, Severity::Warning},
        {Hotkey(KeyCode::Z, kCtrl), "Ctrl+Z", "undoing", most, Severity::Warning},
        {Hotkey(KeyCode::Z, kCtrl | ModifierSet::shift), "Ctrl+Shift+Z", "redoing", most, Severity::Warning},
        {Hotkey(KeyCode::Y, kCtrl), "Ctrl+Y", "redoing", most, Severity::Warning},
        {Hotkey(KeyCode::S, kCtrl), "Ctrl+S", "saving", most, Severity::Warning},
        {Hotkey(KeyCode::A, kCtrl), "Ctrl+A", "selecting everything", most, Severity::Warning},
        {Hotkey(KeyCode::F, kCtrl), "Ctrl+F", "finding text", most, Severity::Warning},
        {Hotkey(KeyCode::N, kCtrl), "Ctrl+N", "opening a new document or window", most, Severity::Warning},
        {Hotkey(KeyCode::O, kCtrl), "Ctrl+O", "opening a file", most, Severity::Warning},
        {Hotkey(KeyCode::P, kCtrl), "Ctrl+P", "printing", most, Severity::Informational},
        {Hotkey(KeyCode::Q, kCtrl), "Ctrl+Q", "quitting", most, Severity::Warning},
        {Hotkey(KeyCode::W, kCtrl), "Ctrl+W", "closing a window or tab", most, Severity::Warning},
        {Hotkey(KeyCode::T, kCtrl), "Ctrl+T", "opening a new tab", QStringLiteral("web browsers and file managers"),
         Severity::Informational},
    };
    // Entries are looked up with find on a Hotkey, so each must sit under exactly the modifiers
    // written here.
    const auto& table = AppHotKeys::hotkeys();
    EXPECT_EQ(table.size(), std::size(entries)) << "nothing else: Super+S is no application's";
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.keys);
        // keyLabels renders Ctrl before Shift, e.g. "Ctrl+Shift+Z".
        EXPECT_EQ(entry.hotkey.keyLabels(), QString::fromUtf8(entry.keys));
        const auto found = table.find(entry.hotkey);
        ASSERT_NE(found, table.end());
        EXPECT_EQ(found->second.description, QString::fromUtf8(entry.use));
        EXPECT_EQ(found->second.appName, entry.appName);
        EXPECT_EQ(found->second.severity, entry.severity);
    }
}

TEST(HotkeyRegistry, OneRegistrationPerIdentifierAndPerHotkey)
{
    HotkeyRegistry registry;
    registry.registerHotkey(registrationOf("X", Hotkey(KeyCode::K, kCmd)));

    const HotkeyError taken = thrown<HotkeyError>([&] { registry.registerHotkey(registrationOf("Y", Hotkey(KeyCode::K, kCmd))); });
    ASSERT_EQ(taken.kind(), HotkeyError::Kind::ConflictDetected);
    EXPECT_EQ(taken.conflict()->type, ConflictType::application(QStringLiteral("X")));
    EXPECT_EQ(taken.conflict()->description, QStringLiteral("Already registered as 'X'"));

    const HotkeyError again = thrown<HotkeyError>([&] { registry.registerHotkey(registrationOf("X", Hotkey(KeyCode::J, kCmd))); });
    EXPECT_EQ(again.kind(), HotkeyError::Kind::HotkeyAlreadyRegistered);
    EXPECT_EQ(again.text(), QStringLiteral("X"));

    EXPECT_EQ(registry.count(), 1u);
    EXPECT_FALSE(registry.registration(HotkeyIdentifier("Y")).has_value());
    // Lookup by hotkey ignores behaviour: a hold-and-release K finds the tap registration of "X".
    EXPECT_EQ(registry.registration(Hotkey(KeyCode::K, kCmd, HotkeyBehavior::holdAndRelease()))->identifier, HotkeyIdentifier("X"));

    // Unregistering an unknown identifier returns nothing and leaves the count alone. A known one
    // returns the removed registration and frees its hotkey for another identifier.
    EXPECT_FALSE(registry.unregister(HotkeyIdentifier("nope")).has_value());
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_EQ(registry.unregister(HotkeyIdentifier("X"))->hotkey, Hotkey(KeyCode::K, kCmd));
    registry.registerHotkey(registrationOf("Y", Hotkey(KeyCode::K, kCmd)));
    EXPECT_EQ(registry.registration(Hotkey(KeyCode::K, kCmd))->identifier, HotkeyIdentifier("Y"));
}

TEST(HotkeyRegistry, CountsPressesAndEmpties)
{
    // ManualClock moves only when advanced, so lastTriggered can be compared exactly with
    // clock.now().
    ondral::platform::fake::ManualClock clock;
    HotkeyRegistry registry(clock);
    const HotkeyRegistration registration = registrationOf("X", Hotkey(KeyCode::K, kCmd));
    registry.registerHotkey(registration);
    for (int i = 0; i < 3; ++i) {
        clock.advance(std::chrono::seconds(1));
        // recordTrigger returns the registration after the update, so the counts seen are 1, 2 and
        // 3 across the loop.
        const std::optional<HotkeyRegistration> updated = registry.recordTrigger(Hotkey(KeyCode::K, kCmd));
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->metadata.triggerCount, i + 1) << "the registration as updated";
    }
    // An unregistered hotkey yields an empty optional and records nothing.
    EXPECT_FALSE(registry.recordTrigger(Hotkey(KeyCode::J, kCmd)));
    const auto metadata = registry.registration(HotkeyIdentifier("X"))->metadata;
    EXPECT_EQ(metadata.triggerCount, 3);
    EXPECT_EQ(metadata.lastTriggered, clock.now());
    // Triggers change only the count and last-trigger time; the registration time stays as
    // registered.
    EXPECT_EQ(metadata.registeredAt, registration.metadata.registeredAt);

    registry.registerHotkey(registrationOf("Y", Hotkey(KeyCode::J, kCmd)));
    // removeAll returns the hotkeys it removed. Their order is not relied on, hence std::find. A
    // second call on the emptied registry returns an empty list.
    std::vector<Hotkey> removed = registry.removeAll();
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_TRUE(std::find(removed.begin(), removed.end(), Hotkey(KeyCode::J, kCmd)) != removed.end());
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_TRUE(registry.hotkeys().empty());
    EXPECT_FALSE(registry.registration(Hotkey(KeyCode::K, kCmd)).has_value());
    EXPECT_TRUE(registry.removeAll().empty());
}

}  // namespace
