#include "settings/AudioSettingsSection.h"

#include "settings/SectionBindings.h"

#include "audio/AudioDeviceManager.h"
#include "audio/SoundServerTexts.h"
#include "platform/AudioDeviceProvider.h"

#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsRows.h"

#include <QShowEvent>

namespace ondral {

AudioSettingsSection::AudioSettingsSection(AppSettings& settings, AudioDeviceManager& devices, QWidget* parent)
    : SectionPage(QStringLiteral("AudioSettingsSection"), parent), selection_(settings, devices)
{
    inputGroup_ = addGroup(QStringLiteral("Input Device"), {});
    buildPicker();
    addGroup(QStringLiteral("Audio Processing"),
             {unavailableToggle(QStringLiteral("enableNoiseReduction"), QStringLiteral("Noise Reduction"),
                                QStringLiteral("Not available: recordings are sent as the microphone captured them")),
              settingsToggle(QStringLiteral("pauseMediaDuringRecording"), QStringLiteral("Pause Media During Recording"),
                             QStringLiteral("Automatically pause currently playing media when starting transcription"),
                             settingBinding(settings, &AppSettings::pauseMediaDuringRecording,
                                            &AppSettings::setPauseMediaDuringRecording))});
    connect(&devices, &AudioDeviceManager::availableDevicesChanged, this, &AudioSettingsSection::buildPicker);
    // A server that comes or goes while no input is listed changes no list.
    // Queued after the manager's refresh, which rebuilds the menu itself when the list changes.
    connect(&devices.deviceProvider(), &platform::AudioDeviceProvider::devicesChanged, this, [this] {
        if (selection_.soundServerAnswers() != pickerShowsServer_)
            buildPicker();
    }, Qt::QueuedConnection);
}

void AudioSettingsSection::buildPicker()
{
    // The choices of this menu are the devices listed when it was made.
    const QList<AudioDevice> choices = selection_.choices();
    QStringList texts;
    for (const AudioDevice& device : choices)
        texts << device.description();
    pickerShowsServer_ = selection_.soundServerAnswers();
    const QString description = pickerShowsServer_ ? QStringLiteral("Select microphone or audio input device")
                                                   : soundServer::notAnsweringAdvice();
    devicePicker_ = new SettingsKitUI::SettingsPickerCore(
        QStringLiteral("Audio Input"), description,
        [texts] { return texts; }, SettingsKitUI::choice::positionIn(choices, selection_.selection()),
        SettingsKitUI::PickerStyle::menu, {});
    devicePicker_->setObjectName(QStringLiteral("audioInput"));
    inputGroup_->setContent(devicePicker_);
}

void AudioSettingsSection::showEvent(QShowEvent* event)
{
    SectionPage::showEvent(event);
    if (!event->spontaneous())
        selection_.pageAppeared();
}

bool AudioSettingsSection::event(QEvent* event)
{
    // Back in the window with the page on screen, after plugging a
    // microphone in or out elsewhere: not every sound server says so.
    if (event->type() == QEvent::WindowActivate && isVisible())
        selection_.pageAppeared();
    return SectionPage::event(event);
}

}  // namespace ondral
