/*
 * Each present closes the latest toast's panel and then shows a new ToastWindow that hides itself
 * after kVisibleFor. current_ is a QPointer, so it reads null once that panel is destroyed, and
 * the destructor deletes any panel still alive.
 */
#include "overlay/PresetToastPresenter.h"

#include "overlay/PresetChangeToast.h"
#include "overlay/ToastWindow.h"

namespace ondral {

PresetToastPresenter::PresetToastPresenter(const PanelServices& services, QObject* parent)
    : QObject(parent), services_(services)
{
}

PresetToastPresenter::~PresetToastPresenter()
{
    delete current_.data();
}

void PresetToastPresenter::present(std::optional<TranscriptionPreset> preset,
                                   const std::optional<CustomPreset>& customPreset, bool grammarEnabled)
{
    if (current_)
        current_->close();
    auto* panel = new ToastWindow(services_);
    panel->setContentView(new PresetChangeToast(preset, customPreset, grammarEnabled));
    current_ = panel;
    panel->showAnimated();
    panel->hideAfter(kVisibleFor);
}

}  // namespace ondral
