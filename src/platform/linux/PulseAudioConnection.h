#pragma once

#include "platform/AudioDeviceProvider.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pa_context;
struct pa_threaded_mainloop;

namespace ondral::platform {

// One connection to the sound server (PulseAudio, or PipeWire through its
// PulseAudio service), with a thread of its own that runs its callbacks.
// Every connection is new: one opened after the server restarted reaches the
// new server. Made, used and destroyed on one thread other than its own.
class PulseAudioConnection {
public:
    // Connects within `timeout`; nullptr, with the reason in `error`, when no
    // server answers. Never starts a server.
    static std::unique_ptr<PulseAudioConnection> open(std::chrono::milliseconds timeout, QString& error);
    ~PulseAudioConnection();  // disconnects and ends the thread
    PulseAudioConnection(const PulseAudioConnection&) = delete;
    PulseAudioConnection& operator=(const PulseAudioConnection&) = delete;

    // Holds the connection's lock, as its callbacks do: nothing runs on its
    // thread meanwhile.
    class Lock {
    public:
        explicit Lock(const PulseAudioConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* mainloop() const { return mainloop_; }

    // With the lock held: whether the server still answers.
    bool isReadyLocked() const;
    // With the lock held: lets the connection's thread run until `done`
    // holds or `timeout` passes; whether `done` held. What `done` waits for
    // must wake the mainloop (pa_threaded_mainloop_signal).
    bool waitLocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;

    // Called on the connection's thread, with the lock held, once the
    // server has gone away (or dropped the connection).
    void setLostHandler(std::function<void()> lost);

    // The inputs the server offers now (monitors of outputs left out), and
    // the name of its default input; none when it does not answer in time.
    struct Inputs {
        std::vector<CaptureDeviceInfo> devices;
        QString defaultName;
    };
    std::optional<Inputs> inputs(std::chrono::milliseconds timeout) const;

    static QString lastError(pa_context* context);

private:
    PulseAudioConnection() = default;
    static void stateChanged(pa_context* context, void* self);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    std::function<void()> lost_;
};

}  // namespace ondral::platform
