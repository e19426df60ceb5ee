#pragma once

#include <QFuture>
#include <QObject>

namespace ondral {

// What the shell uses of the update manager: whether an update was found,
// the checks, and the window that installs it. The update manager provides
// it; until then the model holds none and the shell offers no update rows.
class UpdateService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A newer release was found by the last check.
    virtual bool isUpdateAvailable() const = 0;
    // The check of an automatic start-up: the updater's own check, when
    // there is an updater; its outcome is reported by the update manager.
    virtual QFuture<void> checkAutomatically() = 0;
    // A check the user asked for; `silent` false also says when there is nothing new.
    virtual QFuture<void> checkForUpdates(bool silent) = 0;
    // Opens the window that installs the update found; nothing without an updater.
    virtual void showUpdateWindow() = 0;

signals:
    void availableUpdateChanged();
};

}  // namespace ondral
