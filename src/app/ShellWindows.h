#pragma once

#include "core/InterfaceStyle.h"
#include "dictation/PresetManager.h"

#include <QString>

namespace ondral {

// The windows the shell opens and closes. The subsystems that build them
// provide these; the shell holds none of a window that does not exist yet.

// The floating transcription window of the overlay, one at a time.
class TranscriptionWindowHost {
public:
    virtual ~TranscriptionWindowHost() = default;
    // A new window in `style` (the one shown before is closed first), on the
    // screen under the pointer, in front, without taking the focus.
    virtual void open(InterfaceStyle style) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// The toast that names a newly selected preset.
class PresetToastHost {
public:
    virtual ~PresetToastHost() = default;
    // Closes the toast shown before, shows a new one and hides it 1.5 s later.
    virtual void show(TranscriptionPreset preset, const OptionalCustomPreset& customPreset,
                      bool grammarCorrectionEnabled) = 0;
};

// The settings window.
class SettingsWindowPresenter {
public:
    virtual ~SettingsWindowPresenter() = default;
    // Opens it (at the section `section`, when given) in front.
    virtual void show(const QString& section = {}) = 0;
};

// The first-run flow's window.
class OnboardingPresenter {
public:
    virtual ~OnboardingPresenter() = default;
    // Shows it in front; while it is shown, nothing changes.
    virtual void present() = 0;
};

}  // namespace ondral
