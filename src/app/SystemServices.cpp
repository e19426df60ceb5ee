/*
 * Implements AppServiceFactory on the real platform. The accessors return process-wide singletons:
 * the shortcut manager, settings, devices, presets, service configuration and user notifications.
 * The make functions build a new object on each call and hand it back as a shared or unique
 * pointer. updateManager builds its wrapper only when the update manager is configured and returns
 * null otherwise.
 */
#include "app/SystemServices.h"

#include "app/UpdateManagerService.h"

#include "audio/AudioDeviceManager.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioTranscoder.h"
#include "core/AppSettings.h"
#include "core/HTTPClient.h"
#include "core/ServiceConfig.h"
#include "dictation/MediaController.h"
#include "dictation/NetworkClient.h"
#include "dictation/PasteClient.h"
#include "dictation/PresetManager.h"
#include "dictation/SupabaseTranscriptionEngine.h"
#include "dictation/VocabularyPostProcessor.h"
#include "platform/UserNotificationCenter.h"
#include "shortcuts/ShortcutManager.h"
#include "update/UpdateManager.h"

namespace ondral {

ShortcutManager& SystemServices::shortcutManager()
{
    return ShortcutManager::shared();
}

UpdateService* SystemServices::updateManager()
{
    // A build without an update feed offers no update rows.
    static UpdateManagerService* service =
        UpdateManager::shared().isConfigured() ? new UpdateManagerService(UpdateManager::shared()) : nullptr;
    // The static is set on the first call only, so the configuration is checked once. A later
    // change leaves the result as it was, and the wrapper is never deleted.
    return service;
}

AppSettings& SystemServices::settings()
{
    return AppSettings::shared();
}

AudioDeviceManager& SystemServices::audioDeviceManager()
{
    return AudioDeviceManager::shared();
}

std::shared_ptr<Recorder> SystemServices::makeRecorder(AudioDeviceManager& devices, double sampleRate)
{
    // Each call gives a separate recorder bound to the given device manager and sample rate.
    return std::make_shared<AudioRecorder>(devices, sampleRate);
}

const ServiceConfig& SystemServices::serviceConfig()
{
    return ServiceConfig::standard();
}

std::shared_ptr<TranscriptionEngine> SystemServices::makeEngine(const TranscriptionProviderConfig& config)
{
    // Each engine gets its own network client and transcoder, so engines share neither.
    return std::make_shared<SupabaseTranscriptionEngine>(config, std::make_shared<NetworkClient>(),
                                                         std::make_shared<AudioTranscoder>());
}

std::shared_ptr<PasteClient> SystemServices::makePasteClient(AppSettings& settings)
{
    return std::make_shared<ClipboardPasteClient>(settings);
}

std::shared_ptr<TextPostProcessor> SystemServices::makeVocabularyStep(AppSettings& settings)
{
    // Each vocabulary step gets its own HTTP client.
    return std::make_shared<VocabularyPostProcessor>(settings, true, std::make_shared<HTTPClient>());
}

PresetManager& SystemServices::presetManager()
{
    return PresetManager::shared();
}

std::unique_ptr<MediaController> SystemServices::makeMediaController(AppSettings& settings)
{
    // The caller owns the controller alone, unlike the shared pipeline parts.
    return std::make_unique<MediaController>(settings);
}

TranscriptionCoordinator::PresetServices SystemServices::presetServices()
{
    return TranscriptionCoordinator::PresetServices::standard();
}

platform::UserNotificationCenter& SystemServices::userNotifications()
{
    return platform::UserNotificationCenter::current();
}

}  // namespace ondral
