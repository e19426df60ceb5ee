#pragma once

#include "platform/AudioDeviceProvider.h"
#include "platform/linux/PulseAudioConnection.h"

#include <QTimer>

#include <chrono>
#include <memory>

namespace ondral::platform {

// The sound server's inputs (PulseAudio, or PipeWire through its PulseAudio
// service), asked of the server at each call; inputs are told apart by their
// server names, monitors of outputs are left out. A connection kept open
// hears of inputs that come and go. When the server goes away, or none runs,
// it is looked for again every kRetryInterval and at each call, so one that
// starts later is found.
class PulseAudioDeviceProvider final : public AudioDeviceProvider {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRetryInterval{2000};

    explicit PulseAudioDeviceProvider(QObject* parent = nullptr);
    ~PulseAudioDeviceProvider() override;

    std::vector<CaptureDeviceInfo> captureDevices() const override;
    std::optional<CaptureDeviceInfo> defaultCaptureDevice() const override;
    bool soundServerAnswers() const override { return connect(); }

private:
    // The server's inputs now; none when no server answers.
    std::optional<PulseAudioConnection::Inputs> inputs() const;
    // Opens a new connection when there is none that works, and announces a
    // server found again; whether one works.
    bool connect() const;
    void serverLost();

    mutable std::unique_ptr<PulseAudioConnection> connection_;
    mutable QTimer retry_;
    mutable bool searching_ = false;  // for a server since one went away or none was found
};

}  // namespace ondral::platform
