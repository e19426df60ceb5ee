/*
 * Lists audio inputs straight from Qt Multimedia at each call and forwards its audioInputsChanged
 * notice as devicesChanged.
 */
#include "platform/linux/QtAudioDeviceProvider.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace ondral::platform {

namespace {

CaptureDeviceInfo info(const QAudioDevice& device)
{
    // The id bytes are read as UTF-8, the same way QtAudioCaptureSource::start compares them, so a
    // listed input can be found there again.
    return {QString::fromUtf8(device.id()), device.description()};
}

}  // namespace

QtAudioDeviceProvider::QtAudioDeviceProvider(QObject* parent)
    : AudioDeviceProvider(parent), devices_(new QMediaDevices(this))
{
    // The QMediaDevices instance is kept only for this signal; the lists come from its static
    // functions.
    connect(devices_, &QMediaDevices::audioInputsChanged, this, &AudioDeviceProvider::devicesChanged);
}

QtAudioDeviceProvider::~QtAudioDeviceProvider() = default;

std::vector<CaptureDeviceInfo> QtAudioDeviceProvider::captureDevices() const
{
    std::vector<CaptureDeviceInfo> result;
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        result.push_back(info(device));
    return result;
}

std::optional<CaptureDeviceInfo> QtAudioDeviceProvider::defaultCaptureDevice() const
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return std::nullopt;
    return info(device);
}

}  // namespace ondral::platform
