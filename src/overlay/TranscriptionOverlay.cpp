/*
 * Owns the floating transcription window and builds the shared environment its views receive.
 * Services::standard fills the platform slots with the system objects. The constructor wires the
 * alert presenter and the environment, whose permission callback routes to that presenter. open
 * always closes the current panel first, then builds a fresh InvisibleWindow hosting a view chosen
 * by style. close hands the panel to its own close and forgets it at once, and the guarded panel
 * pointer alone tells whether the overlay is open.
 */
#include "overlay/TranscriptionOverlay.h"

#include "overlay/HUDTranscriptionView.h"
#include "overlay/InvisibleWindow.h"
#include "overlay/PillTranscriptionView.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/FrontApplication.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SystemSettings.h"

namespace ondral {

QWidget* makeTranscriptionView(InterfaceStyle style, const OverlayEnvironment& environment, QWidget* parent)
{
    // Only Compact gives the pill; any other style falls through to the heads-up view.
    if (style == InterfaceStyle::Compact)
        return new PillTranscriptionView(environment, parent);
    return new HUDTranscriptionView(environment, parent);
}

TranscriptionOverlay::Services TranscriptionOverlay::Services::standard(TranscriptionService& transcription,
                                                                          ShortcutManager& shortcuts,
                                                                          AppSettings& settings,
                                                                          platform::MicrophoneAccess& microphone)
{
    return {transcription,
            shortcuts,
            settings,
            platform::NotificationCenter::defaultCenter(),
            platform::Clock::system(),
            platform::Scheduler::main(),
            microphone,
            platform::Accessibility::system(),
            platform::SystemSettings::system(),
            platform::FrontApplicationProvider::system(),
            PanelServices::system()};
}

// The environment's callback captures this and calls alerts_, which is declared before
// environment_ and so is already built; both are built from services_, declared first of all.
TranscriptionOverlay::TranscriptionOverlay(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      alerts_({services_.microphone, services_.accessibility, services_.systemSettings, services_.panels}),
      environment_{services_.transcription,
                   services_.shortcuts,
                   services_.settings,
                   services_.notifications,
                   services_.clock,
                   services_.scheduler,
                   services_.microphone,
                   services_.frontApplication,
                   [this](PermissionType type) { alerts_.present(type); }}
{
}

TranscriptionOverlay::~TranscriptionOverlay()
{
    close();
}

void TranscriptionOverlay::open(InterfaceStyle style)
{
    close();
    panel_ = new InvisibleWindow(services_.panels);
    panel_->setContentView(makeTranscriptionView(style, environment_));
    panel_->show();
    panel_->raise();
}

void TranscriptionOverlay::close()
{
    if (!panel_)
        return;
    // Hidden now, the panel and its view go on the next turn of the event loop
    // (this may run inside one of the view's own handlers); a view that leaves
    // the screen withdraws what it scheduled.
    InvisibleWindow* panel = panel_;
    // Clearing the pointer first makes isOpen false from here on, and a second close returns at
    // once.
    panel_ = nullptr;
    panel->close();
}

bool TranscriptionOverlay::isOpen() const
{
    return panel_ != nullptr;
}

InvisibleWindow* TranscriptionOverlay::panel() const
{
    return panel_;
}

}  // namespace ondral
