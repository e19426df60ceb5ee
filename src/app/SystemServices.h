#pragma once

#include "app/AppModel.h"

namespace ondral {

// The application's services: the process-wide singletons over the user's
// settings and the system's devices, and new pipeline parts on the real
// platform (capture and encoding, the backend, the clipboard, MPRIS).
class SystemServices final : public AppServiceFactory {
public:
    ShortcutManager& shortcutManager() override;
    UpdateService* updateManager() override;
    AppSettings& settings() override;
    AudioDeviceManager& audioDeviceManager() override;
    std::shared_ptr<Recorder> makeRecorder(AudioDeviceManager& devices, double sampleRate) override;
    const ServiceConfig& serviceConfig() override;
    std::shared_ptr<TranscriptionEngine> makeEngine(const TranscriptionProviderConfig& config) override;
    std::shared_ptr<PasteClient> makePasteClient(AppSettings& settings) override;
    std::shared_ptr<TextPostProcessor> makeVocabularyStep(AppSettings& settings) override;
    PresetManager& presetManager() override;
    std::unique_ptr<MediaController> makeMediaController(AppSettings& settings) override;
    TranscriptionCoordinator::PresetServices presetServices() override;
    platform::UserNotificationCenter& userNotifications() override;
};

}  // namespace ondral
