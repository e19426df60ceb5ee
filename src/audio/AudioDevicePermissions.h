#pragma once

#include "platform/MicrophoneAccess.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ondral {

// The system's microphone authorisation as an observable value. It is read
// once when made; updateStatus() reads it again. It never asks the user.
// Confined to the main thread.
class AudioDevicePermissions : public QObject {
    Q_OBJECT
public:
    enum class PermissionStatus { NotDetermined, Authorized, Denied, Restricted };
    Q_ENUM(PermissionStatus)

    explicit AudioDevicePermissions(platform::MicrophoneAccess& microphone, QObject* parent = nullptr);

    PermissionStatus status() const { return status_; }
    // Stores the status; observers hear of it only when it changes.
    void setStatus(PermissionStatus status);
    // Reads the system's authorisation (no prompt) and stores it.
    void updateStatus();

    // The display name ("Not Determined", "Authorized", "Denied", "Restricted").
    static QString rawValue(PermissionStatus status);
    // Exact, case-sensitive match of a display name.
    static std::optional<PermissionStatus> statusFromRawValue(const QString& raw);

signals:
    void statusChanged(ondral::AudioDevicePermissions::PermissionStatus status);

private:
    platform::MicrophoneAccess& microphone_;
    PermissionStatus status_ = PermissionStatus::NotDetermined;
};

}  // namespace ondral
