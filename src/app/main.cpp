/*
 * Starts the application: sets Qt's application identity and logging, parses the command line, and
 * claims the single instance for the session, handing a second launch's request to the running one
 * and ending. The primary instance then builds the model, windows, shell, startup, menu controller
 * and tray, each taking references to objects built before it, so construction order matters.
 * Requests from later launches and termination signals are wired to the shell and the application,
 * everything is started in turn, and the Qt event loop runs until quit, with every object living
 * on main's stack until exec returns.
 */
#include "app/AppInitializer.h"
#include "app/AppModel.h"
#include "app/AppSettingsWindow.h"
#include "app/BackendNotice.h"
#include "app/ApplicationInstance.h"
#include "app/DesktopApplication.h"
#include "app/MenuController.h"
#include "app/OnboardingWindows.h"
#include "app/OverlayWindows.h"
#include "app/SettingsStorageNotices.h"
#include "app/SettingsWindowStyle.h"
#include "settings/SettingsSections.h"
#include "app/ShellController.h"
#include "app/StartupController.h"
#include "app/SystemServices.h"
#include "app/TrayView.h"
#include "audio/AudioDeviceManager.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/FloatingPanels.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Popups.h"
#include "platform/Scheduler.h"
#include "platform/SleepWakeMonitor.h"
#include "platform/SystemSettings.h"
#include "platform/URLOpener.h"
#include "platform/UserNotificationCenter.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/TerminationSignals.h"
#include "update/UpdateManager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLoggingCategory>

#include <cstdio>

using namespace ondral;

namespace {

// The sentence about reopening settings is added only when a second launch can open them; main
// always passes true.
QString noTrayHint(bool canOpenSettings)
{
    QString hint = QStringLiteral("Its keyboard shortcuts work as usual.");
    if (canOpenSettings)
        hint += QStringLiteral(" Start Ondral again to open its settings.");
    return hint + QStringLiteral(" To quit it, choose \"Quit Ondral\" on its entry in the applications menu.");
}

}  // namespace

int main(int argc, char** argv)
{
    Q_INIT_RESOURCE(app);
    QApplication app(argc, argv);
    const platform::Bundle& bundle = platform::Bundle::main();
    // A bundle without an identifier falls back to a fixed one; the same identifier names the
    // desktop file and the single-instance claim.
    const QString identifier = bundle.identifier().value_or(QStringLiteral("com.tessaro.Ondral"));
    QApplication::setApplicationName(QStringLiteral("Ondral"));
    QApplication::setApplicationVersion(bundle.infoValue(QStringLiteral("CFBundleShortVersionString")).toString());
    QApplication::setDesktopFileName(identifier);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ondral/app-icon.svg")));
    // The process keeps running with no window open, as it lives on in the tray and its shortcuts.
    QApplication::setQuitOnLastWindowClosed(false);
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd HH:mm:ss.zzz} %{category} %{type}: %{message}"));
    // The application's own debug messages are filtered out only when the environment sets no
    // logging rules of its own.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("app.ondral.*.debug=false"));

    QCommandLineParser arguments;
    arguments.setApplicationDescription(QStringLiteral("Dictation: speak, and the text appears in the application in front."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    const QCommandLineOption quit(QStringLiteral("quit"), QStringLiteral("Quit the running Ondral."));
    arguments.addOption(quit);
    const QCommandLineOption development(QStringLiteral("development"),
                                         QStringLiteral("Open the settings window at its Development page."));
    arguments.addOption(development);
    // process() handles --help and --version itself and exits the process, as it also does with an
    // error on unknown options.
    arguments.process(app);

    // One Ondral per session: a second launch hands its request over and ends.
    ApplicationInstance instance(ApplicationInstance::standardDirectory(), identifier);
    const bool quitting = arguments.isSet(quit);
    const bool developing = arguments.isSet(development);
    // --quit wins over --development when both are given; a launch with neither asks the running
    // instance to open its settings.
    switch (instance.claim(quitting     ? ApplicationInstance::Request::Quit
                           : developing ? ApplicationInstance::Request::OpenDevelopment
                                        : ApplicationInstance::Request::OpenSettings)) {
    case ApplicationInstance::Role::HandedOver:
        return 0;
    // Another instance holds the claim but did not take the request, so this launch reports it and
    // fails with status 1 instead of starting a second copy.
    case ApplicationInstance::Role::Unanswered:
        std::fprintf(stderr, "Ondral is already running but does not answer.\n");
        return 1;
    case ApplicationInstance::Role::Primary:
        // Only a --quit launch that finds no other instance ends here, with success.
        if (quitting)
            return 0;  // nothing runs that could be quit
        break;
    }

    // Asked to end by a signal, it quits as it does for "Quit Ondral", which
    // ends a dictation cleanly; from here on, so a signal during the start waits for the loop.
    platform::TerminationSignals terminationSignals;
    // Before any menu opens: one opened while a shortcut is held takes the keyboard once it is let go.
    platform::PopupGrabs::application();

    AppSettings& settings = AppSettings::shared();
    settings.reconcileLaunchAtLogin();
    AppLogger::log(LogLevel::Info, LogCategory::App, QStringLiteral("Ondral started"));

    platform::UserNotificationCenter& userNotifications = platform::UserNotificationCenter::current();
    SystemServices services;
    std::unique_ptr<AppModel> model;
    // A ConfigurationError while building the model is logged, printed to stderr and reported as a
    // start failure, and the process exits with 1 before any window or tray exists.
    try {
        model = std::make_unique<AppModel>(services);
    } catch (const ConfigurationError& error) {
        AppLogger::log(LogLevel::Fault, LogCategory::App, error.message());
        std::fprintf(stderr, "%s\n", error.what());
        reportStartFailure(error.message(), userNotifications);
        return 1;
    }
    reportUnconfiguredBackend(services.serviceConfig(), userNotifications);

    platform::NotificationCenter& notifications = platform::NotificationCenter::defaultCenter();
    platform::Scheduler& scheduler = platform::Scheduler::main();
    DesktopApplication application;
    SettingsWindowStyle settingsWindowStyle;

    OverlayPresetToast presetToast;
    AppSettingsWindow settingsWindow(*model, {notifications, scheduler, platform::URLOpener::system(), AboutInfo::of(bundle),
                                              &UpdateManager::shared()});
    CoordinatorTranscriptionService transcriptionService(model->transcription());
    OverlayTranscriptionWindow transcriptionWindow(TranscriptionOverlay::Services::standard(
        transcriptionService, model->shortcutManager(), settings, model->audioDeviceManager().microphoneAccess()));
    ShellController::Windows windows;
    windows.presetToast = &presetToast;
    windows.settings = &settingsWindow;
    windows.transcription = &transcriptionWindow;
    ShellController shell(*model, {notifications, scheduler, application, userNotifications, platform::URLOpener::system()},
                          windows);
    AppInitializer initializer(*model, {model->audioDeviceManager().microphoneAccess(), platform::Accessibility::system(),
                                        notifications, scheduler, application, platform::SleepWakeMonitor::system()});
    // Onboarding is given the same tray-host test as the tray view.
    OnboardingWindowPresenter onboarding(model->onboardingViewModel(), {platform::SystemSettings::system(), scheduler,
                                                                        application, notifications, model->presetManager(),
                                                                        platform::FloatingPanels::system(),
                                                                        &TrayView::systemTrayAvailable});
    StartupController startup(*model, initializer, shell, {notifications, scheduler, application}, &onboarding);
    // Fixed to true and passed to both the menu controller and the no-tray hint, so the menu and
    // the notification agree on whether settings can be reached.
    const bool canOpenSettings = true;
    MenuController menu(*model, shell, {platform::Pasteboard::general(), application, notifications, userNotifications}, canOpenSettings);
    TrayView tray(menu, {scheduler, userNotifications, &TrayView::systemTrayAvailable}, noTrayHint(canOpenSettings));

    // With shell as the context object, the connection ends if shell is destroyed first; Quit
    // terminates the application and OpenDevelopment opens that settings page directly.
    QObject::connect(&instance, &ApplicationInstance::requested, &shell, [&](ApplicationInstance::Request request) {
        switch (request) {
        case ApplicationInstance::Request::Quit:
            return application.terminate();
        case ApplicationInstance::Request::OpenDevelopment:
            return shell.openSettings(SettingsSectionID::development);
        case ApplicationInstance::Request::OpenSettings:
            // Started again while the first run's window is open: that window
            // is what the user comes back to, wherever it went meanwhile.
            if (onboarding.isOpen())
                return onboarding.present();
            return shell.openSettings();
        }
    });

    // A termination signal takes the same terminate path as a Quit request, after its name is
    // logged.
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, &application, [&](int signal) {
        AppLogger::log(LogLevel::Info, LogCategory::App,
                       QStringLiteral("Quitting on ") + platform::TerminationSignals::name(signal));
        application.terminate();
    });

    SettingsStorageNotices storageNotices(platform::JsonFileUserDefaults::standard(), userNotifications);

    // The shell launches before the tray starts and before the startup controller begins; a
    // --development launch opens its page only after all of them have started.
    shell.launch();
    tray.start();
    startup.start();
    storageNotices.start();
    if (developing)
        shell.openSettings(SettingsSectionID::development);

    // A test run can ask the process to quit once it has started.
    if (qEnvironmentVariableIsSet("ONDRAL_QUIT_AFTER_START"))
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    // exec returns once the application quits; the objects above are then destroyed in reverse
    // order of construction.
    return QApplication::exec();
}
