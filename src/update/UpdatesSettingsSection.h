#pragma once

#include "settings/SectionPage.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace SettingsKitUI {
class Reveal;
class SettingsGroup;
class SettingsRow;
class SettingsToggle;
}  // namespace SettingsKitUI

namespace ondral {

class AppSettings;
class ProgressTrack;
class StyledButton;
class UpdateManager;

// The Updates page of the settings window: the switches for automatic checks
// and downloads (a change restarts the updates), the running version with
// "Check for Updates" (or "Update Available" once one is known), the last
// update error, the available update with "View Details" and a running
// download; the update window opens as a sheet. A build without an update
// feed says that updates are not configured. All its state comes from the
// update manager and the settings, except whether its own check runs and
// whether the sheet is open.
class UpdatesSettingsSection : public SectionPage {
    Q_OBJECT
public:
    UpdatesSettingsSection(AppSettings& settings, UpdateManager& manager, QWidget* parent = nullptr);

    // A check started by this page's button is running.
    bool isCheckingForUpdates() const { return isCheckingForUpdates_; }
    // Starts a check that says when nothing is new; the button waits for it.
    void checkNow();
    // Opens the update window as a sheet, when an update and the facade are there.
    void showUpdateView();
    // The sheet while it is open.
    QDialog* updateSheet() const { return sheet_; }
    // Whether the "Update Status" group is part of the page (it may still be fading).
    bool showsUpdateStatus() const;

private:
    void refresh();

    AppSettings& settings_;
    UpdateManager& manager_;
    bool isCheckingForUpdates_ = false;
    QPointer<QDialog> sheet_;

    StyledButton* checkButton_ = nullptr;
    StyledButton* availableButton_ = nullptr;
    SettingsKitUI::SettingsRow* lastErrorRow_ = nullptr;
    SettingsKitUI::SettingsGroup* statusGroup_ = nullptr;
    SettingsKitUI::SettingsRow* availableRow_ = nullptr;
    QWidget* downloadRow_ = nullptr;
    QLabel* percent_ = nullptr;
    ProgressTrack* progress_ = nullptr;
    SettingsKitUI::Reveal* statusReveal_ = nullptr;
};

}  // namespace ondral
