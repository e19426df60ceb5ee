#pragma once

namespace ondral::notifications {

// The application's notification names, posted on the default notification centre.
inline constexpr auto startRecordingShortcut = "startRecordingShortcut";
inline constexpr auto stopRecordingShortcut = "stopRecordingShortcut";
inline constexpr auto cyclePresets = "cyclePresets";
inline constexpr auto presetChanged = "presetChanged";
inline constexpr auto openTranscriptionWindow = "openTranscriptionWindow";
inline constexpr auto hideTranscriptionWindow = "hideTranscriptionWindow";
inline constexpr auto interfaceStyleChanged = "interfaceStyleChanged";
inline constexpr auto openOnboardingWindow = "openOnboardingWindow";
inline constexpr auto menuBarVisibilityChanged = "menuBarVisibilityChanged";
inline constexpr auto openSettingsWindow = "openSettingsWindow";
inline constexpr auto toggleTranscriptionWindow = "toggleTranscriptionWindow";
// Asks for an immediate re-check of the Accessibility trust.
inline constexpr auto requestPermissionCheck = "requestPermissionCheck";
// User info: "message" (text).
inline constexpr auto showErrorToast = "showErrorToast";
// User info: "type", the missing permission: "microphone", "accessibility" or "both".
inline constexpr auto showPermissionAlert = "showPermissionAlert";

}  // namespace ondral::notifications
