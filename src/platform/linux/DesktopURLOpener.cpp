/*
 * Runs the opener program on one URL as a QProcess owned by the application and tells the callback
 * exactly once whether the URL was taken. A zero exit means yes, and a failed start or an abnormal
 * or non-zero exit means no. An opener still running when the patience timer fires also counts as
 * yes; its later exit only cleans up.
 */
#include "platform/linux/DesktopURLOpener.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcOpener, "app.ondral.platform.urls")

}  // namespace

// A single instance, built on the first call, with xdg-open and the default patience.
URLOpener& URLOpener::system()
{
    static DesktopURLOpener opener;
    return opener;
}

DesktopURLOpener::DesktopURLOpener(QString program, std::chrono::milliseconds patience)
    : program_(std::move(program)), patience_(patience)
{
}

void DesktopURLOpener::open(const QUrl& url, Outcome done)
{
    // The process outlives this call; it goes once the opener has exited.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program_);
    // Fully encoded, so the URL reaches the opener as one argument with its special characters
    // escaped.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    // Reported once: by the exit, by a failed start, or by the patience running out.
    auto report = std::make_shared<Outcome>(std::move(done));
    auto answered = std::make_shared<bool>(false);
    const auto tell = [report, answered, url](bool handled, const QString& why) {
        if (std::exchange(*answered, true))
            return;
        if (!handled)
            qCWarning(lcOpener) << "The desktop did not open" << url.toString() << why;
        if (*report)
            (*report)(handled);
    };
    // The timer is a child of the process, so it is deleted with it. A timeout that comes after
    // the exit finds the answer already given.
    auto* patience = new QTimer(process);
    patience->setSingleShot(true);
    QObject::connect(patience, &QTimer::timeout, process, [tell] { tell(true, {}); });
    // This also runs after a timeout, to delete the process; the answered flag drops its late
    // report.
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        tell(status == QProcess::NormalExit && code == 0,
             QStringLiteral("(the opener exited with status %1)").arg(code));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // an exit follows
        tell(false, process->errorString());
        process->deleteLater();
    });
    process->start();
    patience->start(patience_);
}

}  // namespace ondral::platform
