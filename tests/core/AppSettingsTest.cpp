/*
 * Tests AppSettings against an in-memory defaults store and fake login items, with log messages
 * captured for inspection. Each test builds its settings through make(), and most call make()
 * again over the same store to see what the next start of the application would read.
 * currentValues walks every setting through the ONDRAL_APP_SETTINGS list, and expectedTable gives,
 * for each name, what a fresh installation reads and which default is registered with the store.
 * Together they catch a setting that is added to the list but not to the table.
 */
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondral;
using platform::InMemoryUserDefaults;
using platform::LoginItems;
using platform::fake::FakeLoginItems;

namespace {

// Both the store and every AppSettings instance use this domain, so a later make() sees what
// earlier instances wrote.
const QString kDomain = QStringLiteral("com.tessaro.Ondral");
// A fixed rule id keeps the stored JSON identical from run to run, so it can be compared byte for
// byte.
const QUuid kId = QUuid::fromString(QStringLiteral("6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70"));

// These overloads turn each getter's type into a QVariant comparable with the table. A float is
// widened to double to match the double entries. An empty optional becomes an invalid variant,
// like kNone. Rule lists are reduced to their size.
QVariant asVariant(bool v) { return v; }
QVariant asVariant(qint64 v) { return QVariant::fromValue(v); }
QVariant asVariant(double v) { return v; }
QVariant asVariant(float v) { return static_cast<double>(v); }
QVariant asVariant(const QString& v) { return v; }
QVariant asVariant(const OptionalString& v) { return v ? QVariant(*v) : QVariant(); }
QVariant asVariant(const OptionalDate& v) { return v ? QVariant(*v) : QVariant(); }
QVariant asVariant(const QStringList& v) { return v; }
QVariant asVariant(const VocabularyRules& v) { return QVariant::fromValue(v.size()); }
QVariant asVariant(const VocabularyRulesByApp& v) { return QVariant::fromValue(v.size()); }

// Every setting as a variant (rule lists as their size), keyed by name.
QVariantMap currentValues(const AppSettings& s)
{
    QVariantMap values;
// The list macro expands this once per setting with six arguments. Only the name is used: its
// getter's result is inserted under the name's text.
#define ONDRAL_TEST_VALUE(Type, name, setter, defaultValue, registered, kind) \
    values.insert(QStringLiteral(#name), asVariant(s.name()));
    ONDRAL_APP_SETTINGS(ONDRAL_TEST_VALUE)
#undef ONDRAL_TEST_VALUE
    return values;
}

// One row per setting, looked up by key, so the order of the rows is free.
struct Expected {
    const char* key;
    QVariant fresh;       // what a fresh installation reads
    QVariant registered;  // the registered default, invalid when not registered
};

// Rule lists are registered as empty data, the form they are stored in, while their getters read
// as an empty list (size 0).
const QVariant kEmptyData = QByteArray();
// Invalid: no registered default, or an empty optional read.
const QVariant kNone;
// Integer settings are qint64. A bare int literal would give an Int variant, and the type check
// against the registered default would then fail.
QVariant i64(qint64 v) { return QVariant::fromValue(v); }

const std::vector<Expected>& expectedTable()
{
    static const std::vector<Expected> table{
        {"onboardingCompleted", false, kNone},
        {"launchAtLogin", false, false},
        {"showInMenuBar", true, true},
        {"remoteBaseURL", kNone, kNone},
        {"remoteTimeoutSeconds", 60.0, 60.0},
        {"remoteEnableStreaming", false, false},
        {"remoteEnableTimestamps", false, false},
        {"remoteEnableDiarization", false, false},
        {"remoteConsentGiven", false, false},
        {"ephemeralAudioForCloud", false, false},
        {"transcriptionLanguage", "auto", kNone},
        {"showTimestamps", false, false},
        {"suppressBlankLines", false, false},
        {"insertAfterWord", false, false},
        {"restoreClipboardAfterPaste", true, true},
        {"temperatureSetting", 0.0, 0.0},
        {"fallbackLanguage", "en", kNone},
        {"skipPunctuationEnabled", false, kNone},
        {"skipNonSpeechEnabled", false, kNone},
        {"enablePunctuation", true, true},
        {"enableCapitalization", true, true},
        {"grammarCorrectionEnabled", false, false},
        {"contextSuggestionsEnabled", true, true},
        {"selectedInputDeviceID", kNone, kNone},
        {"audioQuality", "high", "high"},
        {"minimumRecordingDuration", 0.5, 0.5},
        {"recordingDurationDisplay", 0.0, 0.0},
        {"silenceDetectionThreshold", -40.0, -40.0},
        {"enableNoiseReduction", false, false},
        {"pauseMediaDuringRecording", false, false},
        {"interfaceStyle", "full", "full"},
        {"alwaysVisibleInCompact", false, false},
        {"windowOpacity", 1.0, 1.0},
        {"maxCharactersDisplay", i64(500), i64(500)},
        {"showCancelButtonDuringRecording", true, true},
        {"copyTextOnRecordingStop", true, true},
        {"hideWindowOnTextCopy", true, true},
        {"recordShortcut", "", kNone},
        {"pasteShortcut", "", kNone},
        {"enablePushToTalk", false, false},
        {"pushToTalkShortcut", "", kNone},
        {"cyclePresetShortcut", "", kNone},
        {"enableClipboardRestore", true, true},
        {"maxRecordingDuration", 300.0, 300.0},
        {"enableTranscriptionLogging", false, false},
        {"enableHapticFeedback", true, true},
        {"streamingEnabled", false, false},
        {"vocabularyEnabled", true, true},
        {"vocabularyGlobal", QVariant::fromValue<qsizetype>(0), kEmptyData},
        {"vocabularyByBundleId", QVariant::fromValue<qsizetype>(0), kEmptyData},
        {"checkForUpdatesAutomatically", true, true},
        {"downloadUpdatesAutomatically", false, false},
        {"betaUpdatesEnabled", false, false},
        {"automaticUpdateCheck", true, true},
        {"automaticUpdateDownload", false, false},
        {"updateChannel", "stable", "stable"},
        {"updateCheckIntervalSeconds", 86400.0, 86400.0},
        {"lastUpdateCheck", kNone, kNone},
        {"showUpdateNotifications", true, true},
        {"lastUpdateInstallDate", kNone, kNone},
        {"debugMode", false, false},
        {"verboseLogging", false, false},
        {"enableBetaFeatures", false, false},
        {"showAdvancedSettings", false, false},
        {"analyticsEnabled", true, true},
        {"crashReportingEnabled", true, true},
        {"hasSeenWelcome", false, false},
        {"transcriptionCount", i64(0), i64(0)},
        {"downloadedModels", QStringList{}, kNone},
    };
    return table;
}

class AppSettingsTest : public ::testing::Test {
protected:
    // Each call is a fresh start of the application over the same store and login items.
    std::unique_ptr<AppSettings> make() { return std::make_unique<AppSettings>(defaults, loginItems, kDomain); }

    InMemoryUserDefaults defaults{kDomain};
    FakeLoginItems loginItems;
    // Collects log messages so tests can look them up by category, such as "settings" and "app".
    test::LogCapture logs;
};

TEST_F(AppSettingsTest, AFreshInstallationReadsEveryDefaultAndRegistersExactlyTheMarkedOnes)
{
    const auto settings = make();
    const QVariantMap values = currentValues(*settings);
    const QVariantMap registered = defaults.registeredDefaults();
    // 69 settings in all. A setting added to the list but not to the table fails here first.
    ASSERT_EQ(values.size(), 69);
    ASSERT_EQ(static_cast<std::size_t>(values.size()), expectedTable().size());

    int registeredCount = 0;
    for (const Expected& e : expectedTable()) {
        const QString key = QString::fromLatin1(e.key);
        SCOPED_TRACE(e.key);
        ASSERT_TRUE(values.contains(key));
        EXPECT_EQ(values.value(key), e.fresh);
        EXPECT_EQ(registered.value(key), e.registered);
        // Only registered defaults are type-checked. For example, maxCharactersDisplay must be
        // registered as a 64-bit integer, not an int.
        if (e.registered.isValid()) {
            ++registeredCount;
            EXPECT_EQ(registered.value(key).typeId(), e.registered.typeId());
        }
    }
    // 55 of the 69 are registered; the 14 rows with kNone fall back in code only.
    EXPECT_EQ(registeredCount, 55);
    EXPECT_EQ(registered.size(), 55);
    // Registering defaults is not storing, so nothing counts as user-set.
    EXPECT_TRUE(defaults.storedKeys().isEmpty());  // construction writes nothing
    // Others reading the same keys straight from the store see the registered values.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("grammarCorrectionEnabled")));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("contextSuggestionsEnabled")));
}

TEST_F(AppSettingsTest, LoadingFallsBackByTypeForValuesOfAnotherType)
{
    // A value of the wrong type does not always yield the registered default. The bool reads
    // false, although its default is true, and the integer reads 0 rather than 500. The strings
    // read their fresh value, except a number, which reads as its text.
    defaults.setObject(QStringLiteral("showInMenuBar"), QStringLiteral("yes"));      // not a number: false
    defaults.setObject(QStringLiteral("interfaceStyle"), QVariantList{1, 2});       // not a string: "full"
    defaults.setObject(QStringLiteral("fallbackLanguage"), QDateTime::currentDateTimeUtc());
    defaults.setObject(QStringLiteral("recordShortcut"), 42);                        // a number reads as its text
    defaults.setObject(QStringLiteral("maxCharactersDisplay"), QStringLiteral("9")); // not a number: 0
    defaults.setObject(QStringLiteral("lastUpdateCheck"), QStringLiteral("yesterday"));
    defaults.setObject(QStringLiteral("downloadedModels"), QVariantList{QStringLiteral("a"), 3});
    // 0 seconds is replaced with 60 at load, while an opacity of -2.5 is kept as stored. 0.25
    // survives the double-to-float read exactly.
    defaults.setObject(QStringLiteral("remoteTimeoutSeconds"), 0.0);
    defaults.setObject(QStringLiteral("windowOpacity"), -2.5);
    defaults.setObject(QStringLiteral("temperatureSetting"), 0.25);
    const auto s = make();
    EXPECT_FALSE(s->showInMenuBar());
    EXPECT_EQ(s->interfaceStyle(), QStringLiteral("full"));
    EXPECT_EQ(s->fallbackLanguage(), QStringLiteral("en"));
    EXPECT_EQ(s->recordShortcut(), QStringLiteral("42"));
    EXPECT_EQ(s->maxCharactersDisplay(), 0);
    EXPECT_EQ(s->lastUpdateCheck(), std::nullopt);
    EXPECT_TRUE(s->downloadedModels().isEmpty());
    EXPECT_EQ(s->remoteTimeoutSeconds(), 60.0);
    EXPECT_EQ(s->windowOpacity(), -2.5);
    EXPECT_FLOAT_EQ(s->temperatureSetting(), 0.25f);
}

TEST_F(AppSettingsTest, WritesGoThroughAtOnceAndNotifyOnlyOnARealChange)
{
    const auto s = make();
    QSignalSpy changed(s.get(), &AppSettings::settingChanged);

    // The setter writes the value even when it equals the held one; it only skips the signal.
    s->setPauseMediaDuringRecording(false);  // equal to the held value
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults.storedObject(QStringLiteral("pauseMediaDuringRecording")), QVariant(false));

    s->setPauseMediaDuringRecording(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("pauseMediaDuringRecording"));
    EXPECT_EQ(defaults.storedObject(QStringLiteral("pauseMediaDuringRecording")), QVariant(true));

    // Floats are stored as Double and integers as LongLong, matching the registered types. Only 0
    // to 0.5 is a change: 500 equals the default, so the count goes from 1 to 2.
    s->setTemperatureSetting(0.5f);
    EXPECT_EQ(defaults.storedObject(QStringLiteral("temperatureSetting")).typeId(), QMetaType::Double);
    s->setMaxCharactersDisplay(500);
    EXPECT_EQ(defaults.storedObject(QStringLiteral("maxCharactersDisplay")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(changed.count(), 2);

    // Setting nullopt removes the key instead of storing an empty string. Since no default is
    // registered for it, a new instance reads nullopt.
    s->setSelectedInputDeviceID(QStringLiteral("mic-1"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("selectedInputDeviceID")), QStringLiteral("mic-1"));
    s->setSelectedInputDeviceID(std::nullopt);
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("selectedInputDeviceID")).isValid());
    EXPECT_EQ(make()->selectedInputDeviceID(), std::nullopt);

    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000, Qt::UTC);
    s->setLastUpdateCheck(when);
    EXPECT_EQ(make()->lastUpdateCheck(), when);
}

TEST_F(AppSettingsTest, VocabularyListsAreStoredAsJsonData)
{
    const auto s = make();
    // A rule holds an id, the incorrect text and the correct text, stored in that field order.
    // Setting the same list twice signals once.
    const VocabularyRules rules{{kId, QStringLiteral("gizmo"), QStringLiteral("GizMo")}};
    QSignalSpy changed(s.get(), &AppSettings::settingChanged);
    s->setVocabularyGlobal(rules);
    s->setVocabularyGlobal(rules);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.dataValue(QStringLiteral("vocabularyGlobal")),
              QByteArray(R"([{"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"gizmo","correct":"GizMo"}])"));

    // Rules are kept per application id, and a new instance reads both lists back from the stored
    // data.
    s->setVocabularyByBundleId({{QStringLiteral("org.example.Editor"), rules}});
    const auto reloaded = make();
    EXPECT_EQ(reloaded->vocabularyGlobal(), rules);
    EXPECT_EQ(reloaded->vocabularyByBundleId().value(QStringLiteral("org.example.Editor")), rules);
}

TEST_F(AppSettingsTest, AnUnreadableRuleListIsKeptUntouchedAndBackedUpBeforeItIsReplaced)
{
    // A single rule object instead of an array, and an array with one bad rule.
    const QByteArray notAnArray = R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"a","correct":"b"})";
    const QByteArray oneBadRule =
        R"({"org.example.Editor":[{"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"a","correct":"b"},{"id":"x"}]})";
    defaults.setObject(QStringLiteral("vocabularyGlobal"), notAnArray);
    defaults.setObject(QStringLiteral("vocabularyByBundleId"), oneBadRule);
    const auto s = make();
    EXPECT_TRUE(s->vocabularyGlobal().isEmpty());
    EXPECT_EQ(s->vocabularyByBundleId().value(QStringLiteral("org.example.Editor")).size(), 1);  // the good rule stays
    // Loading never rewrites the data. The first write of that setting first copies the old bytes
    // to the key plus ".unreadable", and only then replaces them.
    EXPECT_EQ(defaults.dataValue(QStringLiteral("vocabularyGlobal")), notAnArray);              // untouched at load

    s->setVocabularyGlobal({{kId, QStringLiteral("new"), QStringLiteral("New")}});
    EXPECT_EQ(defaults.dataValue(QStringLiteral("vocabularyGlobal.unreadable")), notAnArray);
    // Even writing an empty map backs up the unreadable data first.
    s->setVocabularyByBundleId({});
    EXPECT_EQ(defaults.dataValue(QStringLiteral("vocabularyByBundleId.unreadable")), oneBadRule);
    EXPECT_FALSE(logs->messages(QStringLiteral("settings")).isEmpty());
}

TEST_F(AppSettingsTest, EmptyOrMissingRuleDataLoadsEmptyWithoutBackup)
{
    // Empty data counts as no list rather than an unreadable one. The by-app list, never stored at
    // all, gets no backup either.
    defaults.setObject(QStringLiteral("vocabularyGlobal"), QByteArray());
    const auto s = make();
    s->setVocabularyGlobal({});
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("vocabularyGlobal.unreadable")).isValid());
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("vocabularyByBundleId.unreadable")).isValid());
}

TEST_F(AppSettingsTest, LaunchAtLoginIsAppliedOnEveryWriteAndKeptTrueToTheLoginItems)
{
    const auto s = make();
    // Enabling registers the login item. Setting true again makes no second call.
    s->setLaunchAtLogin(true);
    EXPECT_EQ(loginItems.registerCalls, 1);
    EXPECT_TRUE(s->launchAtLogin());
    s->setLaunchAtLogin(true);  // already enabled: no second registration
    EXPECT_EQ(loginItems.registerCalls, 1);

    // With unregistering made to fail, the setting briefly turns false and then returns to true,
    // both in memory and in the store. That is two signals, and the failure is logged under "app".
    loginItems.failure = QStringLiteral("read-only folder");
    QSignalSpy changed(s.get(), &AppSettings::settingChanged);
    s->setLaunchAtLogin(false);
    EXPECT_EQ(loginItems.unregisterCalls, 1);
    EXPECT_TRUE(s->launchAtLogin());  // the entry is still there, so the setting says so
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("launchAtLogin")));
    EXPECT_EQ(changed.count(), 2);  // false, then back to true
    EXPECT_TRUE(logs->messages(QStringLiteral("app")).contains(
        QStringLiteral("Failed to disable launch at login: read-only folder")));
}

TEST_F(AppSettingsTest, StartUpReconcilesLaunchAtLoginWithTheLoginItems)
{
    // The constructor trusts the store (true). reconcileLaunchAtLogin then adopts the login items'
    // state and writes false, without registering or unregistering anything.
    defaults.setObject(QStringLiteral("launchAtLogin"), true);
    loginItems.setStatus(LoginItems::Status::NotRegistered);  // removed by the user meanwhile
    const auto s = make();
    EXPECT_TRUE(s->launchAtLogin());
    s->reconcileLaunchAtLogin();
    EXPECT_FALSE(s->launchAtLogin());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("launchAtLogin")));
    EXPECT_EQ(loginItems.registerCalls + loginItems.unregisterCalls, 0);
}

TEST_F(AppSettingsTest, ResetRemovesTheWholeDomainKeepsMemoryAndRegistersAgain)
{
    // This key belongs to no setting; reset still removes it, since the whole domain goes.
    defaults.setObject(QStringLiteral("customPresets"), QByteArray("[]"));  // another component's key
    const auto s = make();
    s->setOnboardingCompleted(true);
    s->setShowInMenuBar(false);
    QSignalSpy changed(s.get(), &AppSettings::settingChanged);

    // The store is emptied and the 55 defaults registered again. Values in memory stay as they
    // were, and no signal is sent.
    s->resetToDefaults();
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
    EXPECT_EQ(defaults.registeredDefaults().size(), 55);
    EXPECT_TRUE(s->onboardingCompleted());  // in memory until the next start
    EXPECT_FALSE(s->showInMenuBar());
    EXPECT_EQ(changed.count(), 0);

    // False equals the held value, so there is no signal, but the setter still writes it. The next
    // start therefore reads false while onboardingCompleted falls back to false.
    s->setShowInMenuBar(false);  // changed before quitting: kept
    const auto next = make();
    EXPECT_FALSE(next->onboardingCompleted());
    EXPECT_FALSE(next->showInMenuBar());
    EXPECT_TRUE(next->vocabularyGlobal().isEmpty());
}

TEST_F(AppSettingsTest, ReloadReadsTheStoreAgainAndNotifiesOnlyTheSettingsThatChanged)
{
    const VocabularyRules rules{{kId, QStringLiteral("gizmo"), QStringLiteral("GizMo")}};
    const auto s = make();
    s->setShowInMenuBar(false);
    s->setInterfaceStyle(QStringLiteral("compact"));
    s->setVocabularyGlobal(rules);
    s->setLaunchAtLogin(true);
    const int loginCalls = loginItems.registerCalls + loginItems.unregisterCalls;

    // The store changes under the object: one key removed (its registered
    // default comes back), one written, one adjusted by loading as at start-up.
    defaults.removeObject(QStringLiteral("showInMenuBar"));
    defaults.setObject(QStringLiteral("debugMode"), true);
    defaults.setObject(QStringLiteral("remoteTimeoutSeconds"), 0.0);
    defaults.removeObject(QStringLiteral("launchAtLogin"));
    QSignalSpy changed(s.get(), &AppSettings::settingChanged);
    s->reload();

    // Signal order is not part of the contract, so the keys are sorted before comparing.
    QStringList keys;
    for (const auto& arguments : changed)
        keys << arguments.at(0).toString();
    keys.sort();
    // showInMenuBar (true from its default) and launchAtLogin (false from its default) changed
    // because their keys were removed, and debugMode was written. The timeout was corrected from 0
    // back to 60, equal to the held value, so it sends nothing.
    EXPECT_EQ(keys, (QStringList{"debugMode", "launchAtLogin", "showInMenuBar"}));
    EXPECT_TRUE(s->showInMenuBar());
    EXPECT_TRUE(s->debugMode());
    EXPECT_EQ(s->remoteTimeoutSeconds(), 60.0);
    EXPECT_EQ(s->interfaceStyle(), QStringLiteral("compact"));
    EXPECT_EQ(s->vocabularyGlobal(), rules);
    EXPECT_FALSE(s->launchAtLogin());
    EXPECT_EQ(loginItems.registerCalls + loginItems.unregisterCalls, loginCalls) << "reloading leaves the login items alone";
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("launchAtLogin")).isValid()) << "reloading writes nothing";
}

TEST_F(AppSettingsTest, SelectedLanguageIsTheTypedViewOfTheStoredCode)
{
    // "EN" is not a code the typed view recognises, so it reads as Auto.
    defaults.setObject(QStringLiteral("transcriptionLanguage"), QStringLiteral("EN"));
    const auto s = make();
    EXPECT_EQ(s->selectedLanguage(), TranscriptionLanguage::Auto);
    QSignalSpy changed(s.get(), &AppSettings::settingChanged);
    // The typed setter stores the code and signals under the raw key's name.
    s->setSelectedLanguage(TranscriptionLanguage::Portuguese);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("transcriptionLanguage")), QStringLiteral("pt"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("transcriptionLanguage"));
    s->setSelectedLanguage(TranscriptionLanguage::Auto);
    EXPECT_EQ(s->transcriptionLanguage(), QStringLiteral("auto"));
}

}  // namespace
