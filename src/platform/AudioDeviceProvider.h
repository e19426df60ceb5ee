#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ondral::platform {

// One audio input as the system reports it.
struct CaptureDeviceInfo {
    QString uniqueId;  // stable identifier of the input
    QString name;      // localised name for display

    friend bool operator==(const CaptureDeviceInfo&, const CaptureDeviceInfo&) = default;
};

// Discovery of the system's audio inputs. Used on the main thread;
// devicesChanged() is emitted there whenever an input appears or disappears.
class AudioDeviceProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioDeviceProvider() override;

    // The inputs in the system's order.
    virtual std::vector<CaptureDeviceInfo> captureDevices() const = 0;
    // The input the system records from by default, if there is one.
    virtual std::optional<CaptureDeviceInfo> defaultCaptureDevice() const = 0;
    // Whether the sound server answers now, looked for afresh when it did not
    // before: without one no input is found, plugged in or not.
    virtual bool soundServerAnswers() const = 0;

signals:
    void devicesChanged();
};

}  // namespace ondral::platform
