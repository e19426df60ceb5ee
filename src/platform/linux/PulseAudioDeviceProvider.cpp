/*
 * Keeps one connection to the sound server open and asks it for its inputs at each call. connect()
 * reuses the connection while the server answers; otherwise it opens a new one and subscribes to
 * input and server events, which reach changed() on the connection's thread and are queued to this
 * object as devicesChanged. A lost connection reaches serverLost() the same way; it drops the
 * connection and starts the retry timer, which calls connect() until a server answers. The public
 * queries all pass through connect() first.
 */
#include "platform/linux/PulseAudioDeviceProvider.h"

#include <QLoggingCategory>

#include <pulse/context.h>
#include <pulse/subscribe.h>

#include <algorithm>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcDevices, "app.ondral.platform.audio")

constexpr std::chrono::seconds kAnswerTimeout{1};

// On the connection's thread: an input came or went, or another became the default.
void changed(pa_context*, pa_subscription_event_type_t event, uint32_t, void* provider)
{
    // Example: a new or removed input passes; a change to an existing input's properties does not;
    // any server event passes, and a new default input arrives as one.
    const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    const bool inputCameOrWent = facility == PA_SUBSCRIPTION_EVENT_SOURCE && type != PA_SUBSCRIPTION_EVENT_CHANGE;
    if (inputCameOrWent || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        // Queued because this runs on the connection's thread, so the signal is emitted on the
        // provider's own thread.
        QMetaObject::invokeMethod(static_cast<AudioDeviceProvider*>(provider), &AudioDeviceProvider::devicesChanged,
                                  Qt::QueuedConnection);
    }
}

}  // namespace

PulseAudioDeviceProvider::PulseAudioDeviceProvider(QObject* parent) : AudioDeviceProvider(parent)
{
    retry_.setInterval(kRetryInterval);
    QObject::connect(&retry_, &QTimer::timeout, this, [this] { connect(); });
    // The first attempt is made at once; if it fails, connect() starts the retry timer itself.
    connect();
}

PulseAudioDeviceProvider::~PulseAudioDeviceProvider()
{
    connection_.reset();  // its thread ends before this object does
}

bool PulseAudioDeviceProvider::connect() const
{
    if (connection_) {
        const PulseAudioConnection::Lock lock(*connection_);
        if (connection_->isReadyLocked())
            return true;
    }
    // The old connection, and its thread, are ended before a new one is opened, so at most one
    // exists at a time.
    connection_.reset();
    QString error;
    connection_ = PulseAudioConnection::open(kAnswerTimeout, error);
    if (!connection_) {
        // std::exchange yields the old flag, so only the first failure of a search is logged, not
        // every retry.
        if (!std::exchange(searching_, true))
            qCInfo(lcDevices).noquote() << "No sound server answers:" << error;
        retry_.start();
        return false;
    }
    retry_.stop();
    // connect() is const because the const queries call it, but the callbacks below need a
    // non-const pointer.
    auto* self = const_cast<PulseAudioDeviceProvider*>(this);
    connection_->setLostHandler([self] {
        // Queued because serverLost() destroys the connection, which must not happen on the
        // connection's own thread.
        QMetaObject::invokeMethod(self, [self] { self->serverLost(); }, Qt::QueuedConnection);
    });
    {
        const PulseAudioConnection::Lock lock(*connection_);
        // The provider is passed as userdata; changed() casts it back. The subscription operation
        // is released without waiting for its result.
        pa_context_set_subscribe_callback(connection_->context(), &changed, self);
        const auto events = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* subscribing = pa_context_subscribe(connection_->context(), events, nullptr, nullptr))
            pa_operation_unref(subscribing);
    }
    if (std::exchange(searching_, false)) {
        qCInfo(lcDevices) << "The sound server answers again";
        // Queued, so listeners hear of the server after the current call has returned, not inside
        // it.
        QMetaObject::invokeMethod(self, &AudioDeviceProvider::devicesChanged, Qt::QueuedConnection);
    }
    return true;
}

void PulseAudioDeviceProvider::serverLost()
{
    qCWarning(lcDevices) << "The sound server went away";
    searching_ = true;
    connection_.reset();
    retry_.start();
    emit devicesChanged();
}

std::optional<PulseAudioConnection::Inputs> PulseAudioDeviceProvider::inputs() const
{
    // Each query also retries, so a server started between timer ticks is found at once.
    if (!connect())
        return std::nullopt;
    return connection_->inputs(kAnswerTimeout);
}

std::vector<CaptureDeviceInfo> PulseAudioDeviceProvider::captureDevices() const
{
    std::optional<PulseAudioConnection::Inputs> found = inputs();
    return found ? std::move(found->devices) : std::vector<CaptureDeviceInfo>{};
}

std::optional<CaptureDeviceInfo> PulseAudioDeviceProvider::defaultCaptureDevice() const
{
    const std::optional<PulseAudioConnection::Inputs> found = inputs();
    if (!found)
        return std::nullopt;
    // Matched by server name. A default input that is a monitor of an output, and so left out of
    // the list, gives none.
    const auto isDefault = [&](const CaptureDeviceInfo& device) { return device.uniqueId == found->defaultName; };
    const auto device = std::find_if(found->devices.begin(), found->devices.end(), isDefault);
    if (device == found->devices.end())
        return std::nullopt;
    return *device;
}

}  // namespace ondral::platform
