#pragma once

#include "platform/Scheduler.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ondral {

// A short message laid over a window: a symbol and colour by its kind, the
// text, an optional action button and a close button.
struct Toast {
    enum class ToastType { Success, Error, Warning, Info };

    struct ToastAction {
        QString title;
        std::function<void()> action;
    };

    QUuid id = QUuid::createUuid();
    QString message;
    ToastType type = ToastType::Info;
    double duration = 3.0;  // seconds; kept for the code that shows toasts
    std::optional<ToastAction> action;

    // A toast is known by its id alone.
    friend bool operator==(const Toast& a, const Toast& b) { return a.id == b.id; }
};

QString symbolName(Toast::ToastType type);
QColor color(Toast::ToastType type);

// The toasts shown over the settings window, first at the top, and the work
// scheduled for each. Main thread only. Observers hear of a new list only
// when its ids differ from the old one's, in order.
class ToastManager : public QObject {
    Q_OBJECT
public:
    using DismissTasks = QHash<QUuid, platform::ScheduledTaskHandle>;

    explicit ToastManager(QObject* parent = nullptr);

    static ToastManager& shared();

    const QList<Toast>& toasts() const { return toasts_; }
    void setToasts(const QList<Toast>& toasts);
    const DismissTasks& dismissTasks() const { return dismissTasks_; }
    void setDismissTasks(const DismissTasks& tasks);

    // Cancels the work scheduled for `id` and removes every toast with that id.
    void dismiss(const QUuid& id);

signals:
    void toastsChanged();
    void dismissTasksChanged();

private:
    QList<Toast> toasts_;
    DismissTasks dismissTasks_;
};

// A holder for one error with a retry action; nothing shows it yet.
class ErrorToastManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QString> currentError;
    bool isShowing = false;
    std::function<void()> onRetry;
};

}  // namespace ondral
