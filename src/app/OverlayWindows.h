#pragma once

#include "app/ShellWindows.h"
#include "overlay/PresetToastPresenter.h"
#include "overlay/ToastWindow.h"

namespace ondral {

// The overlay's preset-change toast, as the shell shows it.
class OverlayPresetToast final : public PresetToastHost {
public:
    void show(TranscriptionPreset preset, const OptionalCustomPreset& customPreset, bool grammarCorrectionEnabled) override
    {
        presenter_.present(preset, customPreset, grammarCorrectionEnabled);
    }

private:
    PresetToastPresenter presenter_;
};

}  // namespace ondral
