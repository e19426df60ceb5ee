/*
 * Maps each toast kind to a symbol and a colour, and keeps the shared toast list with each toast's
 * scheduled dismiss task. Each setter emits its signal only when the stored value differs.
 */
#include "overlay/Toast.h"

#include "overlay/DesignSystem.h"

namespace ondral {

QString symbolName(Toast::ToastType type)
{
    switch (type) {
    case Toast::ToastType::Success:
        return QStringLiteral("checkmark.circle.fill");
    case Toast::ToastType::Error:
        return QStringLiteral("xmark.circle.fill");
    case Toast::ToastType::Warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Toast::ToastType::Info:
        // Info, and any value outside the enum, fall through to the info symbol below.
        break;
    }
    return QStringLiteral("info.circle.fill");
}

QColor color(Toast::ToastType type)
{
    switch (type) {
    case Toast::ToastType::Success:
        return DesignSystem::SystemColors::green();
    case Toast::ToastType::Error:
        return DesignSystem::SystemColors::red();
    case Toast::ToastType::Warning:
        return DesignSystem::SystemColors::orange();
    case Toast::ToastType::Info:
        break;
    }
    return DesignSystem::SystemColors::blue();
}

ToastManager::ToastManager(QObject* parent) : QObject(parent) {}

ToastManager& ToastManager::shared()
{
    // Built on the first call; every later call returns the same instance.
    static ToastManager manager;
    return manager;
}

void ToastManager::setToasts(const QList<Toast>& toasts)
{
    // Equality compares ids only, so a list with the same ids in the same order is still stored,
    // but no signal is emitted.
    const bool changed = toasts_ != toasts;
    toasts_ = toasts;
    if (changed)
        emit toastsChanged();
}

void ToastManager::setDismissTasks(const DismissTasks& tasks)
{
    if (dismissTasks_ == tasks)
        return;
    dismissTasks_ = tasks;
    emit dismissTasksChanged();
}

void ToastManager::dismiss(const QUuid& id)
{
    DismissTasks tasks = dismissTasks_;
    // take also removes the handle from the copy; an unknown id leaves the hash unchanged.
    if (const auto task = tasks.take(id))
        task->cancel();
    setDismissTasks(tasks);
    QList<Toast> remaining = toasts_;
    remaining.removeIf([&](const Toast& toast) { return toast.id == id; });
    setToasts(remaining);
}

}  // namespace ondral
