/*
 * Decides microphone access by whether the default input accepts a fixed recording format, since
 * there is no permission to ask for; requests are granted at once.
 */
#include "platform/linux/QtMicrophoneAccess.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

namespace ondral::platform {

MicrophoneAuthorization QtMicrophoneAccess::authorizationStatus() const
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    QAudioFormat format;
    // 16 kHz mono signed 16-bit: a missing default input, or one that rejects this format, leaves
    // the status NotDetermined.
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!input.isNull() && input.isFormatSupported(format))
        return MicrophoneAuthorization::Authorized;
    return MicrophoneAuthorization::NotDetermined;
}

QFuture<bool> QtMicrophoneAccess::requestAccess()
{
    return QtFuture::makeReadyFuture(true);
}

}  // namespace ondral::platform
