#pragma once

#include "app/UpdateService.h"

namespace ondral {

class UpdateManager;

// The shell's view of the update manager: whether an update is known, the
// checks, and the "Software Update" window for the update found.
class UpdateManagerService final : public UpdateService {
    Q_OBJECT
public:
    explicit UpdateManagerService(UpdateManager& manager, QObject* parent = nullptr);

    bool isUpdateAvailable() const override;
    QFuture<void> checkAutomatically() override;
    QFuture<void> checkForUpdates(bool silent) override;
    void showUpdateWindow() override;

private:
    UpdateManager& manager_;
};

}  // namespace ondral
