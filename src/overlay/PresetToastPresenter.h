#pragma once

#include "dictation/CustomPreset.h"
#include "dictation/TranscriptionPreset.h"
#include "overlay/FloatingPanel.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

namespace ondral {

class ToastWindow;

// Shows the preset-change toast in its own panel after a change of preset:
// the toast of an earlier change closes at once, the new one fades in and
// fades out kVisibleFor after it was shown.
class PresetToastPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kVisibleFor{1500};

    explicit PresetToastPresenter(const PanelServices& services = PanelServices::system(), QObject* parent = nullptr);
    ~PresetToastPresenter() override;

    void present(std::optional<TranscriptionPreset> preset, const std::optional<CustomPreset>& customPreset,
                 bool grammarEnabled);

    // The panel of the latest toast while it exists.
    ToastWindow* currentPanel() const { return current_; }

private:
    PanelServices services_;
    QPointer<ToastWindow> current_;
};

}  // namespace ondral
