#pragma once

#include <functional>

namespace ondral {

class AppSettings;
class ShortcutManager;
class TranscriptionService;
enum class PermissionType;

namespace platform {
class Clock;
class FrontApplicationProvider;
class MicrophoneAccess;
class NotificationCenter;
class Scheduler;
}  // namespace platform

// What the overlay's transcription views are given by the window that hosts
// them: the dictation, the application's services, time, and how to present
// the permission alert. Everything outlives the views.
struct OverlayEnvironment {
    TranscriptionService& transcription;
    ShortcutManager& shortcuts;
    AppSettings& settings;
    platform::NotificationCenter& notifications;
    const platform::Clock& clock;
    platform::Scheduler& scheduler;
    platform::MicrophoneAccess& microphone;
    platform::FrontApplicationProvider& frontApplication;
    // Shows the permission alert of a type; one at a time, and it outlives
    // the view that asked for it.
    std::function<void(PermissionType)> presentPermissionAlert;
};

}  // namespace ondral
