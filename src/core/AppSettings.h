#pragma once

#include "core/InterfaceStyle.h"
#include "core/UnreadableData.h"
#include "core/VocabularyRule.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace ondral::platform {
class LoginItems;
class UserDefaults;
}

namespace ondral {

class LaunchAtLogin;

using OptionalString = std::optional<QString>;
using OptionalDate = std::optional<QDateTime>;

// Every setting: type, key (= getter name), setter, default, whether the
// default is registered, and whether the setter is written by hand.
// Unregistered defaults are only what loading falls back to.
#define ONDRAL_APP_SETTINGS(X)                                                                                      \
    X(bool, onboardingCompleted, setOnboardingCompleted, false, false, Generated)                                   \
    X(bool, launchAtLogin, setLaunchAtLogin, false, true, Custom)                                                   \
    X(bool, showInMenuBar, setShowInMenuBar, true, true, Generated)                                                 \
    X(OptionalString, remoteBaseURL, setRemoteBaseURL, std::nullopt, false, Generated)                              \
    X(double, remoteTimeoutSeconds, setRemoteTimeoutSeconds, 60.0, true, Generated)                                 \
    X(bool, remoteEnableStreaming, setRemoteEnableStreaming, false, true, Generated)                                \
    X(bool, remoteEnableTimestamps, setRemoteEnableTimestamps, false, true, Generated)                              \
    X(bool, remoteEnableDiarization, setRemoteEnableDiarization, false, true, Generated)                            \
    X(bool, remoteConsentGiven, setRemoteConsentGiven, false, true, Generated)                                      \
    X(bool, ephemeralAudioForCloud, setEphemeralAudioForCloud, false, true, Generated)                              \
    X(QString, transcriptionLanguage, setTranscriptionLanguage, QStringLiteral("auto"), false, Generated)           \
    X(bool, showTimestamps, setShowTimestamps, false, true, Generated)                                              \
    X(bool, suppressBlankLines, setSuppressBlankLines, false, true, Generated)                                      \
    X(bool, insertAfterWord, setInsertAfterWord, false, true, Generated)                                            \
    X(bool, restoreClipboardAfterPaste, setRestoreClipboardAfterPaste, true, true, Generated)                       \
    X(float, temperatureSetting, setTemperatureSetting, 0.0f, true, Generated)                                      \
    X(QString, fallbackLanguage, setFallbackLanguage, QStringLiteral("en"), false, Generated)                       \
    X(bool, skipPunctuationEnabled, setSkipPunctuationEnabled, false, false, Generated)                             \
    X(bool, skipNonSpeechEnabled, setSkipNonSpeechEnabled, false, false, Generated)                                 \
    X(bool, enablePunctuation, setEnablePunctuation, true, true, Generated)                                         \
    X(bool, enableCapitalization, setEnableCapitalization, true, true, Generated)                                   \
    X(bool, grammarCorrectionEnabled, setGrammarCorrectionEnabled, false, true, Generated)                          \
    X(bool, contextSuggestionsEnabled, setContextSuggestionsEnabled, true, true, Generated)                         \
    X(OptionalString, selectedInputDeviceID, setSelectedInputDeviceID, std::nullopt, false, Generated)              \
    X(QString, audioQuality, setAudioQuality, QStringLiteral("high"), true, Generated)                              \
    X(double, minimumRecordingDuration, setMinimumRecordingDuration, 0.5, true, Generated)                          \
    X(double, recordingDurationDisplay, setRecordingDurationDisplay, 0.0, true, Generated)                          \
    X(float, silenceDetectionThreshold, setSilenceDetectionThreshold, -40.0f, true, Generated)                      \
    X(bool, enableNoiseReduction, setEnableNoiseReduction, false, true, Generated)                                  \
    X(bool, pauseMediaDuringRecording, setPauseMediaDuringRecording, false, true, Generated)                        \
    X(QString, interfaceStyle, setInterfaceStyle, QStringLiteral("full"), true, Generated)                          \
    X(bool, alwaysVisibleInCompact, setAlwaysVisibleInCompact, false, true, Generated)                              \
    X(double, windowOpacity, setWindowOpacity, 1.0, true, Generated)                                                \
    X(qint64, maxCharactersDisplay, setMaxCharactersDisplay, 500, true, Generated)                                  \
    X(bool, showCancelButtonDuringRecording, setShowCancelButtonDuringRecording, true, true, Generated)             \
    X(bool, copyTextOnRecordingStop, setCopyTextOnRecordingStop, true, true, Generated)                             \
    X(bool, hideWindowOnTextCopy, setHideWindowOnTextCopy, true, true, Generated)                                   \
    X(QString, recordShortcut, setRecordShortcut, QString(), false, Generated)                                      \
    X(QString, pasteShortcut, setPasteShortcut, QString(), false, Generated)                                        \
    X(bool, enablePushToTalk, setEnablePushToTalk, false, true, Generated)                                          \
    X(QString, pushToTalkShortcut, setPushToTalkShortcut, QString(), false, Generated)                              \
    X(QString, cyclePresetShortcut, setCyclePresetShortcut, QString(), false, Generated)                            \
    X(bool, enableClipboardRestore, setEnableClipboardRestore, true, true, Generated)                               \
    X(double, maxRecordingDuration, setMaxRecordingDuration, 300.0, true, Generated)                                \
    X(bool, enableTranscriptionLogging, setEnableTranscriptionLogging, false, true, Generated)                      \
    X(bool, enableHapticFeedback, setEnableHapticFeedback, true, true, Generated)                                   \
    X(bool, streamingEnabled, setStreamingEnabled, false, true, Generated)                                          \
    X(bool, vocabularyEnabled, setVocabularyEnabled, true, true, Generated)                                         \
    X(VocabularyRules, vocabularyGlobal, setVocabularyGlobal, {}, true, Custom)                                     \
    X(VocabularyRulesByApp, vocabularyByBundleId, setVocabularyByBundleId, {}, true, Custom)                        \
    X(bool, checkForUpdatesAutomatically, setCheckForUpdatesAutomatically, true, true, Generated)                   \
    X(bool, downloadUpdatesAutomatically, setDownloadUpdatesAutomatically, false, true, Generated)                  \
    X(bool, betaUpdatesEnabled, setBetaUpdatesEnabled, false, true, Generated)                                      \
    X(bool, automaticUpdateCheck, setAutomaticUpdateCheck, true, true, Generated)                                   \
    X(bool, automaticUpdateDownload, setAutomaticUpdateDownload, false, true, Generated)                            \
    X(QString, updateChannel, setUpdateChannel, QStringLiteral("stable"), true, Generated)                          \
    X(double, updateCheckIntervalSeconds, setUpdateCheckIntervalSeconds, 86400.0, true, Generated)                  \
    X(OptionalDate, lastUpdateCheck, setLastUpdateCheck, std::nullopt, false, Generated)                            \
    X(bool, showUpdateNotifications, setShowUpdateNotifications, true, true, Generated)                             \
    X(OptionalDate, lastUpdateInstallDate, setLastUpdateInstallDate, std::nullopt, false, Generated)                \
    X(bool, debugMode, setDebugMode, false, true, Generated)                                                        \
    X(bool, verboseLogging, setVerboseLogging, false, true, Generated)                                              \
    X(bool, enableBetaFeatures, setEnableBetaFeatures, false, true, Generated)                                      \
    X(bool, showAdvancedSettings, setShowAdvancedSettings, false, true, Generated)                                  \
    X(bool, analyticsEnabled, setAnalyticsEnabled, true, true, Generated)                                           \
    X(bool, crashReportingEnabled, setCrashReportingEnabled, true, true, Generated)                                 \
    X(bool, hasSeenWelcome, setHasSeenWelcome, false, true, Generated)                                              \
    X(qint64, transcriptionCount, setTranscriptionCount, 0, true, Generated)                                        \
    X(QStringList, downloadedModels, setDownloadedModels, {}, false, Generated)

// The user's settings for the whole application, kept in memory and written
// straight through to user defaults under each setting's own name. Confined to
// the main thread. Observers learn of a change through settingChanged(key),
// emitted only when a write changes the value; an equal write is stored silently.
class AppSettings : public QObject {
    Q_OBJECT
public:
    // The process-wide instance over the standard user defaults, made on first use.
    static AppSettings& shared();

    // For the shared instance and for tests: loads every setting from `defaults`
    // after registering the defaults there.
    AppSettings(platform::UserDefaults& defaults, platform::LoginItems& loginItems, QString domainName,
                QObject* parent = nullptr);
    ~AppSettings() override;

#define ONDRAL_DECLARE_SETTING(Type, name, setter, defaultValue, registered, kind) \
    Type name() const { return name##_; }                                        \
    void setter(const Type& value);
    ONDRAL_APP_SETTINGS(ONDRAL_DECLARE_SETTING)
#undef ONDRAL_DECLARE_SETTING

    // The stored language code as a language; unknown codes read as auto.
    TranscriptionLanguage selectedLanguage() const;
    void setSelectedLanguage(TranscriptionLanguage language);
    // The language a recording is sent with, as its code; none for
    // Auto-detect, so the service detects it.
    std::optional<QString> languageHint() const;
    // Whether the floating transcription window stays on screen between
    // dictations: the compact style with "Always Visible" on.
    bool compactWindowAlwaysVisible() const;

    // Registers the defaults of the settings marked registered.
    void registerDefaults();
    static QVariantMap registeredDefaultValues();
    // Stores `rules` as a JSON array under `key`.
    void saveVocabularyRules(const VocabularyRules& rules, const QString& key);
    // Removes everything the application keeps in user defaults and registers
    // the defaults again. In-memory values stay until the next start.
    void resetToDefaults();
    // Reads every setting from user defaults again, as at start-up, and
    // notifies the observers of each setting whose value changed. Writes
    // nothing and leaves the login items alone.
    void reload();
    // Brings launchAtLogin in line with the system's login items (at start-up).
    void reconcileLaunchAtLogin();

    platform::UserDefaults& userDefaults() const { return defaults_; }

signals:
    void settingChanged(const QString& key);

private:
    template <typename T>
    void write(T& field, const T& value, const QString& key);
    void writeVocabularyByBundleId(const VocabularyRulesByApp& value);
    // Reads every setting from the store; returns the keys whose value changed.
    QStringList loadAll();

    platform::UserDefaults& defaults_;
    std::unique_ptr<LaunchAtLogin> launchAtLoginService_;
    const QString domainName_;
    // What loading could not read, kept until the key is next written.
    UnreadStoredValues unread_;

#define ONDRAL_SETTING_FIELD(Type, name, setter, defaultValue, registered, kind) Type name##_ = defaultValue;
    ONDRAL_APP_SETTINGS(ONDRAL_SETTING_FIELD)
#undef ONDRAL_SETTING_FIELD
};

}  // namespace ondral
