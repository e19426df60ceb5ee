/*
 * Owns one PulseAudio client connection: a threaded mainloop running on its own thread, with a
 * context on it. open() builds both, connects, and blocks until the context is ready, fails or the
 * timeout passes. The other members take the same mainloop lock, either through Lock or by being
 * called with it held (the ...Locked ones). Callbacks run on the mainloop thread, and each signals
 * the mainloop so that a waitLocked loop checks its condition again. Once ready, the first fall
 * out of a good state calls the lost handler.
 */
#include "platform/linux/PulseAudioConnection.h"

#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace ondral::platform {

std::unique_ptr<PulseAudioConnection> PulseAudioConnection::open(std::chrono::milliseconds timeout, QString& error)
{
    // Created before any step can fail, so each early return's destruction tears down only what
    // was built, since the destructor checks context_ and mainloop_ for null.
    std::unique_ptr<PulseAudioConnection> connection(new PulseAudioConnection);
    connection->mainloop_ = pa_threaded_mainloop_new();
    if (!connection->mainloop_) {
        error = QStringLiteral("the sound server's client cannot start");
        return nullptr;
    }
    pa_proplist* properties = pa_proplist_new();
    // The server sees this client under the Qt application name.
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, QCoreApplication::applicationName().toUtf8().constData());
    connection->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(connection->mainloop_), nullptr,
                                                        properties);
    pa_proplist_free(properties);
    if (!connection->context_ || pa_threaded_mainloop_start(connection->mainloop_) < 0) {
        error = QStringLiteral("the sound server's client cannot start");
        return nullptr;
    }
    // Set before connecting, so every state change during the connect wakes the wait below.
    pa_context_set_state_callback(connection->context_, &PulseAudioConnection::stateChanged, connection.get());

    const Lock lock(*connection);
    // PA_CONTEXT_NOAUTOSPAWN: only an already running server is used, and none is started for this
    // client.
    if (pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = lastError(connection->context_);
        return nullptr;
    }
    // Settled means ready, or a failed or terminated state; the connecting states keep the wait
    // going.
    const auto settled = [context = connection->context_] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    if (!connection->waitLocked(settled, timeout)) {
        error = QStringLiteral("the sound server does not answer");
        return nullptr;
    }
    if (pa_context_get_state(connection->context_) != PA_CONTEXT_READY) {
        error = lastError(connection->context_);
        return nullptr;
    }
    // Set only here, so state changes during a failed open() never call the lost handler.
    connection->ready_ = true;
    return connection;
}

PulseAudioConnection::~PulseAudioConnection()
{
    // The callbacks are cleared and the context disconnected under the lock, so no callback
    // reaches this object while it is destroyed. The mainloop is stopped before the context is
    // unreffed.
    if (context_) {
        {
            const Lock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
        }
        pa_threaded_mainloop_stop(mainloop_);
        pa_context_unref(context_);
    }
    if (mainloop_) {
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
    }
}

PulseAudioConnection::Lock::Lock(const PulseAudioConnection& connection) : mainloop_(connection.mainloop_)
{
    pa_threaded_mainloop_lock(mainloop_);
}

PulseAudioConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(mainloop_);
}

bool PulseAudioConnection::isReadyLocked() const
{
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Must be called with the lock held: pa_threaded_mainloop_wait releases the lock while sleeping
// and retakes it after. A timer on the context sets `passed` at the deadline and signals, so the
// loop ends when done() holds or the time runs out. For a 2000 ms timeout, the timer fires
// 2,000,000 µs after pa_rtclock_now().
bool PulseAudioConnection::waitLocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) const
{
    struct Deadline {
        pa_threaded_mainloop* mainloop;
        bool passed = false;
    } deadline{mainloop_};
    const auto usec = static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    pa_time_event* event = pa_context_rttime_new(
        context_, pa_rtclock_now() + usec,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* deadline = static_cast<Deadline*>(data);
            deadline->passed = true;
            pa_threaded_mainloop_signal(deadline->mainloop, 0);
        },
        &deadline);
    // The condition is checked again after every signal, because the signal may have come from
    // another callback.
    while (!done() && !deadline.passed)
        pa_threaded_mainloop_wait(mainloop_);
    // The timer is freed before returning, because its data points at the local deadline.
    if (event)
        pa_threaded_mainloop_get_api(mainloop_)->time_free(event);
    // Checked once more, so a condition met just as the deadline passed still counts as success.
    return done();
}

void PulseAudioConnection::setLostHandler(std::function<void()> lost)
{
    const Lock lock(*this);
    lost_ = std::move(lost);
}

// Runs on the mainloop thread with the lock held. It signals first so any waiter checks again.
// Then, after a successful open(), the first state that is not good clears ready_ and calls lost_,
// so the handler runs at most once.
void PulseAudioConnection::stateChanged(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseAudioConnection*>(self);
    pa_threaded_mainloop_signal(connection->mainloop_, 0);
    if (connection->ready_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        connection->ready_ = false;
        if (connection->lost_)
            connection->lost_();
    }
}

// Asks for the server info (for the default source name) and the source list at once, then waits
// for both. It yields nothing when the connection is not ready, when either operation could not be
// made, or when either timed out or ended other than done.
std::optional<PulseAudioConnection::Inputs> PulseAudioConnection::inputs(std::chrono::milliseconds timeout) const
{
    struct Query {
        pa_threaded_mainloop* mainloop;
        Inputs inputs;
    } query{mainloop_, {}};
    const Lock lock(*this);
    if (!isReadyLocked())
        return std::nullopt;
    const auto finished = [](pa_operation* operation) {
        return [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; };
    };

    pa_operation* server = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* query = static_cast<Query*>(data);
            if (info && info->default_source_name)
                query->inputs.defaultName = QString::fromUtf8(info->default_source_name);
            pa_threaded_mainloop_signal(query->mainloop, 0);
        },
        &query);
    pa_operation* sources = pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int last, void* data) {
            auto* query = static_cast<Query*>(data);
            // Monitor sources of sinks are skipped, keeping only real inputs; a missing
            // description falls back to the name.
            if (last == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX) {
                query->inputs.devices.push_back(
                    {QString::fromUtf8(info->name), QString::fromUtf8(info->description ? info->description : info->name)});
            }
            // The list ends with a call whose `last` is non-zero; only that call wakes the wait.
            if (last != 0)
                pa_threaded_mainloop_signal(query->mainloop, 0);
        },
        &query);
    bool answered = server && sources;
    // Both are waited for (or cancelled): their callbacks use `query`.
    for (pa_operation* operation : {server, sources}) {
        if (!operation)
            continue;
        // Each operation gets the full timeout, so the whole query can take up to twice the
        // timeout.
        if (!waitLocked(finished(operation), timeout)) {
            pa_operation_cancel(operation);
            answered = false;
        }
        answered = answered && pa_operation_get_state(operation) == PA_OPERATION_DONE;
        pa_operation_unref(operation);
    }
    if (!answered)
        return std::nullopt;
    return query.inputs;
}

// The context's last error code, as readable text.
QString PulseAudioConnection::lastError(pa_context* context)
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

}  // namespace ondral::platform
