#pragma once

#include "app/ShellWindows.h"
#include "overlay/PresetToastPresenter.h"
#include "overlay/ToastWindow.h"
#include "overlay/TranscriptionOverlay.h"
#include "overlay/TranscriptionService.h"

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

// The overlay's floating transcription window (heads-up card or pill), as the shell opens it.
class OverlayTranscriptionWindow final : public TranscriptionWindowHost {
public:
    explicit OverlayTranscriptionWindow(TranscriptionOverlay::Services services) : overlay_(services) {}

    void open(InterfaceStyle style) override { overlay_.open(style); }
    void close() override { overlay_.close(); }
    bool isOpen() const override { return overlay_.isOpen(); }

private:
    TranscriptionOverlay overlay_;
};

}  // namespace ondral
