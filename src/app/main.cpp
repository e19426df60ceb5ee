#include "core/AppSettings.h"
#include "core/Logging.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondral"));
    QApplication::setQuitOnLastWindowClosed(false);
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd HH:mm:ss.zzz} %{category} %{type}: %{message}"));
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("app.ondral.*.debug=false"));

    ondral::AppSettings& settings = ondral::AppSettings::shared();
    settings.reconcileLaunchAtLogin();
    ondral::AppLogger::log(ondral::LogLevel::Info, ondral::LogCategory::App, QStringLiteral("Ondral started"));

    // Until the shell exists, a test run can ask the process to quit at once.
    if (qEnvironmentVariableIsSet("ONDRAL_QUIT_AFTER_START"))
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
