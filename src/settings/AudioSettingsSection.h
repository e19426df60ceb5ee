#pragma once

#include "settings/AudioDeviceSelection.h"
#include "settings/SectionPage.h"

namespace SettingsKitUI {
class SettingsGroup;
class SettingsPickerCore;
}  // namespace SettingsKitUI

namespace ondral {

// The "Audio" page: the input device (through the device manager, which
// keeps the choice) and the processing switches. Each time the page is
// shown, and each time its window becomes active again while it is shown,
// the devices are discovered again and the stored choice is selected when
// that device is present; the menu is made anew whenever the list of
// devices changes. While no sound server answers, the menu says so and how
// to start one.
class AudioSettingsSection : public SectionPage {
    Q_OBJECT
public:
    AudioSettingsSection(AppSettings& settings, AudioDeviceManager& devices, QWidget* parent = nullptr);

    SettingsKitUI::SettingsPickerCore* devicePicker() const { return devicePicker_; }
    const AudioDeviceSelection& selection() const { return selection_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildPicker();

    AudioDeviceSelection selection_;
    SettingsKitUI::SettingsGroup* inputGroup_;
    SettingsKitUI::SettingsPickerCore* devicePicker_ = nullptr;
    bool pickerShowsServer_ = true;  // the menu was made while the sound server answered
};

}  // namespace ondral
