#pragma once

#include "dictation/TranscriptionCoordinator.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>

namespace ondral {

class AppSettings;
class AudioDeviceManager;
class OnboardingViewModel;
class MediaController;
class PasteClient;
class PresetManager;
class Recorder;
class ShortcutManager;
class ServiceConfig;
class TextPostProcessor;
class TranscriptionEngine;
class UpdateService;
struct TranscriptionProviderConfig;

namespace platform {
class MicrophoneAccess;
class UserNotificationCenter;
}  // namespace platform

// Where the model's services come from: the process-wide ones and new
// pipeline parts. The application's factory makes the real ones; a test's
// hands out fakes and records the order in which they were asked for.
class AppServiceFactory {
public:
    virtual ~AppServiceFactory() = default;

    virtual ShortcutManager& shortcutManager() = 0;
    virtual UpdateService* updateManager() = 0;  // null until an update manager exists
    virtual AppSettings& settings() = 0;
    virtual AudioDeviceManager& audioDeviceManager() = 0;
    virtual std::shared_ptr<Recorder> makeRecorder(AudioDeviceManager& devices, double sampleRate) = 0;
    virtual const ServiceConfig& serviceConfig() = 0;
    virtual std::shared_ptr<TranscriptionEngine> makeEngine(const TranscriptionProviderConfig& config) = 0;
    virtual std::shared_ptr<PasteClient> makePasteClient(AppSettings& settings) = 0;
    // The vocabulary step, asking the backend first.
    virtual std::shared_ptr<TextPostProcessor> makeVocabularyStep(AppSettings& settings) = 0;
    virtual PresetManager& presetManager() = 0;
    virtual std::unique_ptr<MediaController> makeMediaController(AppSettings& settings) = 0;
    virtual TranscriptionCoordinator::PresetServices presetServices() = 0;
    // Where the end of the process tells what it could not finish.
    virtual platform::UserNotificationCenter& userNotifications() = 0;
};

// The backend configuration cannot form the transcription endpoint.
class ConfigurationError : public std::exception {
public:
    explicit ConfigurationError(QString message) : message_(std::move(message)), bytes_(message_.toUtf8()) {}
    const char* what() const noexcept override { return bytes_.constData(); }
    const QString& message() const { return message_; }

private:
    QString message_;
    QByteArray bytes_;
};

// The application's composition root: one per process, built in main()
// before the event loop, holding the dictation pipeline and the shared
// services for the life of the process. Every controller and view gets the
// services it uses from it. Main thread only.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInitialized READ isInitialized WRITE setInitialized NOTIFY isInitializedChanged)
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch WRITE setFirstLaunch NOTIFY isFirstLaunchChanged)

public:
    static constexpr double kSampleRate = 16000.0;
    // How long the end of the process waits for media players to be given back.
    static constexpr std::chrono::milliseconds kMediaResumeWait{2000};
    // For a recording under way to be closed and kept, for the notice of
    // what it could not transcribe to reach the notification server, and for
    // the notices still offering a response to be shown without it.
    static constexpr std::chrono::milliseconds kUnfinishedWait{3000};
    // And for the texts waiting to be pasted: each gets its turn, which ends
    // within a few seconds even when the window in front never takes it.
    // Those not pasted by then are shown in a notification, which gets
    // kUnfinishedWait more to reach the server.
    static constexpr std::chrono::milliseconds kPasteWait{10000};

    // Builds the services in a fixed order. Throws ConfigurationError when the
    // configured backend URL cannot form the transcription endpoint.
    explicit AppModel(AppServiceFactory& factory, QObject* parent = nullptr);
    // Withdraws the notifications' actions, which end with the process;
    // ends the dictations under way, keeping a recording under way and
    // telling by notification what was left untranscribed, then runs the
    // event loop until the texts that wait to be pasted have been (at most
    // kPasteWait, then those left are shown), and until the media it paused
    // play again (at most kMediaResumeWait).
    ~AppModel() override;

    ShortcutManager& shortcutManager() const { return *shortcutManager_; }
    UpdateService* updateManager() const { return updateManager_; }
    AppSettings& settings() const { return *settings_; }
    TranscriptionCoordinator& transcription() const { return *transcription_; }
    PresetManager& presetManager() const { return *presetManager_; }
    AudioDeviceManager& audioDeviceManager() const { return *audioDeviceManager_; }
    // The first-run flow's one model, kept for the life of the process.
    OnboardingViewModel& onboardingViewModel() const { return *onboardingViewModel_; }

    bool isInitialized() const { return isInitialized_; }
    bool isFirstLaunch() const { return isFirstLaunch_; }
    void setInitialized(bool value);
    void setFirstLaunch(bool value);

signals:
    void isInitializedChanged();
    void isFirstLaunchChanged();

private:
    static std::shared_ptr<TranscriptionEngine> makeTranscriptionEngine(AppServiceFactory& factory);

    bool isInitialized_ = false;
    bool isFirstLaunch_ = false;
    ShortcutManager* shortcutManager_ = nullptr;
    UpdateService* updateManager_ = nullptr;
    AppSettings* settings_ = nullptr;
    AudioDeviceManager* audioDeviceManager_ = nullptr;
    PresetManager* presetManager_ = nullptr;
    std::unique_ptr<MediaController> mediaController_;
    platform::UserNotificationCenter* userNotifications_ = nullptr;
    std::shared_ptr<PasteClient> paste_;
    // Holds the pipeline's parts; released before the services it uses.
    std::unique_ptr<TranscriptionCoordinator> transcription_;
    // The microphone as the onboarding reads it, and the flow's model; built last.
    std::unique_ptr<platform::MicrophoneAccess> onboardingMicrophone_;
    std::unique_ptr<OnboardingViewModel> onboardingViewModel_;
};

}  // namespace ondral
