/*
 * Implements QtTimerScheduler: each after() or every() call makes a TimerTask that wraps a new
 * QTimer, moves it to the owner's thread and starts it there. The handle keeps only a QPointer to
 * the timer, so a one-shot timer can delete itself after it fires, and cancel() reaches the timer
 * only while it still exists.
 */
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace ondral::platform {

namespace {

class TimerTask final : public ScheduledTask {
public:
    TimerTask(QObject* owner, std::chrono::milliseconds interval, bool repeating, Scheduler::Work work)
    {
        // The timer starts with no parent, because it is made on the calling thread; it takes the
        // owner as parent only after it has moved to the owner's thread.
        auto* timer = new QTimer;
        if (owner)
            timer->moveToThread(owner->thread());
        timer->setSingleShot(!repeating);
        timer->setInterval(interval);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, work = std::move(work)] {
            // A one-shot timer frees itself after its single firing, which turns timer_ null; a
            // later cancel() then only sets the flag.
            if (!repeating)
                timer->deleteLater();
            work();
        });
        timer_ = timer;
        // On the owner's thread, where the owner may take the timer as its
        // child: a task still pending when the owner goes (the application at
        // quit) goes with it.
        QMetaObject::invokeMethod(timer, [timer, parent = QPointer<QObject>(owner)] {
            if (parent)
                timer->setParent(parent);
            timer->start();
        }, Qt::AutoConnection);
    }

    void cancel() override
    {
        cancelled_ = true;
        if (QTimer* timer = timer_.data()) {
            // Clearing the pointer first means a second cancel() posts nothing.
            timer_.clear();
            QMetaObject::invokeMethod(timer, [timer] {
                timer->stop();
                timer->deleteLater();
            }, Qt::AutoConnection);
        }
    }

    bool isCancelled() const override { return cancelled_; }

private:
    QPointer<QTimer> timer_;
    bool cancelled_ = false;
};

}  // namespace

Scheduler& Scheduler::main()
{
    static QtTimerScheduler scheduler(QCoreApplication::instance());
    return scheduler;
}

QtTimerScheduler::QtTimerScheduler(QObject* owner) : owner_(owner) {}

ScheduledTaskHandle QtTimerScheduler::after(std::chrono::milliseconds delay, Work work)
{
    return std::make_shared<TimerTask>(owner_, delay, false, std::move(work));
}

ScheduledTaskHandle QtTimerScheduler::every(std::chrono::milliseconds interval, Work work)
{
    return std::make_shared<TimerTask>(owner_, interval, true, std::move(work));
}

}  // namespace ondral::platform
