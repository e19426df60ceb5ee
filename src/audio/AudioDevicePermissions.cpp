/*
 * Mirrors the system's microphone authorisation in a QObject that emits statusChanged only when
 * the stored value changes, and maps each status to and from a display string. updateStatus()
 * translates the platform's answer into the local enum and stores it through setStatus().
 */
#include "audio/AudioDevicePermissions.h"

namespace ondral {

using platform::MicrophoneAuthorization;

AudioDevicePermissions::AudioDevicePermissions(platform::MicrophoneAccess& microphone, QObject* parent)
    : QObject(parent), microphone_(microphone)
{
    // No receiver can be connected yet, so this first read is not heard; callers read status()
    // after construction.
    updateStatus();
}

void AudioDevicePermissions::setStatus(PermissionStatus status)
{
    // Repeating the stored value emits nothing, so a re-read that finds the same answer stays
    // silent.
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged(status);
}

void AudioDevicePermissions::updateStatus()
{
    switch (microphone_.authorizationStatus()) {
    case MicrophoneAuthorization::Authorized:
        setStatus(PermissionStatus::Authorized);
        return;
    case MicrophoneAuthorization::Denied:
        setStatus(PermissionStatus::Denied);
        return;
    case MicrophoneAuthorization::Restricted:
        setStatus(PermissionStatus::Restricted);
        return;
    case MicrophoneAuthorization::NotDetermined:
        break;
    }
    // Reached for NotDetermined and also for any value the switch does not name.
    setStatus(PermissionStatus::NotDetermined);
}

QString AudioDevicePermissions::rawValue(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::NotDetermined:
        return QStringLiteral("Not Determined");
    case PermissionStatus::Authorized:
        return QStringLiteral("Authorized");
    case PermissionStatus::Denied:
        return QStringLiteral("Denied");
    case PermissionStatus::Restricted:
        return QStringLiteral("Restricted");
    }
    return {};
}

std::optional<AudioDevicePermissions::PermissionStatus> AudioDevicePermissions::statusFromRawValue(const QString& raw)
{
    for (auto status : {PermissionStatus::NotDetermined, PermissionStatus::Authorized, PermissionStatus::Denied,
                        PermissionStatus::Restricted}) {
        // Tries the four statuses in order; a string matching none gives std::nullopt.
        if (rawValue(status) == raw)
            return status;
    }
    return std::nullopt;
}

}  // namespace ondral
