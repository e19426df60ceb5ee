/*
 * Adapts the update manager to the shell's UpdateService: each call forwards to the manager, and
 * the manager's availableUpdateChanged is relayed as the service's own signal. The availability
 * query and user checks work without an updater, while the automatic check and the update window
 * depend on the manager having one.
 */
#include "app/UpdateManagerService.h"

#include "core/AppSettings.h"
#include "update/UpdateManager.h"
#include "update/UpdateWindow.h"

namespace ondral {

UpdateManagerService::UpdateManagerService(UpdateManager& manager, QObject* parent)
    : UpdateService(parent), manager_(manager)
{
    connect(&manager_, &UpdateManager::availableUpdateChanged, this, &UpdateService::availableUpdateChanged);
}

bool UpdateManagerService::isUpdateAvailable() const
{
    return manager_.availableUpdate().has_value();
}

QFuture<void> UpdateManagerService::checkAutomatically()
{
    // Without an updater, an already finished future comes back, so callers can wait on the result
    // either way.
    if (AutoUpdateKit::AutoUpdater* updater = manager_.updater())
        return updater->checkForUpdates();
    return QtFuture::makeReadyFuture();
}

QFuture<void> UpdateManagerService::checkForUpdates(bool silent)
{
    return manager_.checkForUpdates(silent);
}

void UpdateManagerService::showUpdateWindow()
{
    AutoUpdateKit::AutoUpdater* updater = manager_.updater();
    if (!updater || !manager_.availableUpdate())
        return;
    ondral::showUpdateWindow(*updater, *manager_.availableUpdate(), manager_.currentVersion(),
                             manager_.settings().userDefaults());
}

}  // namespace ondral
