#pragma once

#include <QFuture>

namespace ondral::platform {

// The system's answer to "may this application record the microphone?".
enum class MicrophoneAuthorization { NotDetermined, Authorized, Denied, Restricted };

// Microphone access of the application. Used on the main thread.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;
    // The current authorisation, read without asking the user.
    virtual MicrophoneAuthorization authorizationStatus() const = 0;
    // Asks for access where the system asks the user; resolves to whether access is granted.
    virtual QFuture<bool> requestAccess() = 0;
    // Whether the sound server answers now, asked afresh: without one no
    // microphone is found, so access is not authorised whatever is plugged in.
    virtual bool soundServerAnswers() const = 0;
};

}  // namespace ondral::platform
