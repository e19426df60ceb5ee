#include "app/ShellController.h"

#include "app/AppModel.h"
#include "app/SettingsWindowStyle.h"
#include "app/ShellWindows.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "core/HTTPEndpoint.h"
#include "core/Logging.h"
#include "core/ShownText.h"
#include "core/Uuid.h"
#include "dictation/PresetManager.h"
#include "dictation/TranscriptionCoordinator.h"
#include "overlay/PermissionAlertModel.h"
#include "shortcuts/ShortcutAccess.h"
#include "shortcuts/ShortcutManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SharedApplication.h"
#include "platform/URLOpener.h"

#include <QPointer>
#include <QUrl>

namespace ondral {

namespace {

const QString kSectionKey = QStringLiteral("section");

}  // namespace

bool ShellController::succeeded(const QFuture<void>& ended, const QString& what)
{
    try {
        valueOf(ended, std::make_exception_ptr(std::runtime_error("cancelled")));
        return true;
    } catch (const std::exception& error) {
        // The coordinator's own state shows the user what went wrong.
        AppLogger::log(LogLevel::Info, LogCategory::App,
                       QStringLiteral("%1 failed: %2").arg(what, QString::fromUtf8(error.what())));
        return false;
    }
}

ShellController::ShellController(AppModel& model, Services services, Windows windows, QObject* parent)
    : QObject(parent), model_(model), services_(services), windows_(windows),
      dictationNotices_(model.transcription(), services.userNotifications)
{
    connect(&model_.transcription(), &TranscriptionCoordinator::stateChanged, this, [this] {
        if (model_.transcription().state().kind() == TranscriptionState::Kind::Recording)
            endPressAfterCutOff();  // a new recording, started some other way
        syncToggleShortcut();
    });
    connect(&model_.transcription(), &TranscriptionCoordinator::recordingCutOff, this, [this] {
        endPressAfterCutOff();
        afterCutOff_ = services_.scheduler.after(kPressAfterCutOff, [self = QPointer<ShellController>(this)] {
            if (self)
                self->afterCutOff_.reset();
        });
    });
}

void ShellController::endPressAfterCutOff()
{
    if (afterCutOff_)
        std::exchange(afterCutOff_, nullptr)->cancel();
}

void ShellController::launch()
{
    if (std::exchange(launched_, true))
        return;
    QPointer<ShellController> self(this);
    services_.userNotifications.setResponseHandler(
        [self](const platform::UserNotification& notification, const QString& action) {
            if (self)
                self->respond(notification, action);
        });

    namespace names = notifications;
    observe(names::openSettingsWindow, [this](const QVariantMap& info) { openSettings(info.value(kSectionKey).toString()); });
    observe(names::toggleTranscriptionWindow, [this](const QVariantMap&) {
        later([this] {
            if (windows_.transcription && windows_.transcription->isOpen())
                hideTranscriptionWindow();
            else
                showTranscriptionWindow();
        });
    });
    observe(names::openTranscriptionWindow, [this](const QVariantMap&) { later([this] { showTranscriptionWindow(); }); });
    observe(names::hideTranscriptionWindow, [this](const QVariantMap&) { later([this] { hideTranscriptionWindow(); }); });
    observe(names::interfaceStyleChanged, [this](const QVariantMap&) { later([this] { handleInterfaceStyleChange(); }); });
    observe(names::startRecordingShortcut, [this](const QVariantMap&) {
        // Read at the press: push-to-talk may be released before the start runs.
        const bool heldToTalk = model_.shortcutManager().isPushToTalkActive();
        ++pressesInFlight_;
        later([this, heldToTalk] {
            --pressesInFlight_;
            if (!heldToTalk && afterCutOff_) {
                // The user had not seen the recording end: this press is the stop they meant.
                AppLogger::log(LogLevel::Info, LogCategory::App,
                               QStringLiteral("A press right after the recording ended by itself starts nothing"));
                endPressAfterCutOff();
                syncToggleShortcut();
                return;
            }
            const QFuture<void> started = model_.transcription().startRecording();
            // Shown at the press, not once the microphone delivers, yet on the
            // next turn: the recorder's next step, asked for first, opens the
            // microphone before the window is built.
            later([this] { showTranscriptionWindow(); });
            whenEnded(started, this, [this](const QFuture<void>& started) {
                succeeded(started, QStringLiteral("Starting a dictation"));
                syncToggleShortcut();  // a refused start changes no state
            });
        });
    });

    observe(names::stopRecordingShortcut, [this](const QVariantMap&) {
        ++pressesInFlight_;
        later([this] {
            --pressesInFlight_;
            whenEnded(model_.transcription().stopRecording(), this,
                      [](const QFuture<void>& stopped) { succeeded(stopped, QStringLiteral("Finishing a dictation")); });
        });
    });
    observe(names::presetChanged, [this](const QVariantMap&) { later([this] { showPresetChangeToast(); }); });
    observe(names::cyclePresets, [this](const QVariantMap&) { later([this] { model_.presetManager().cyclePreset(); }); });

    // What start-up and the shortcuts ask to show the user.
    observe(names::showErrorToast, [this](const QVariantMap& info) {
        notifyUser(kErrorTitle, info.value(QStringLiteral("message")).toString());
    });
    observe(names::showPermissionAlert, [this](const QVariantMap& info) {
        tellPermissionMissing(info.value(QStringLiteral("type")).toString());
    });

    updateActivationPolicy();
    if (model_.settings().compactWindowAlwaysVisible())
        showTranscriptionWindow();
    restyleSettingsWindowLater();
}

void ShellController::observe(const char* name, std::function<void(const QVariantMap&)> handler)
{
    services_.notifications.observe(QString::fromLatin1(name), this,
                                    [handler = std::move(handler)](const platform::Notification& notification) {
                                        handler(notification.userInfo);
                                    });
}

void ShellController::later(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// The toggle shortcut picks start or stop by its flag. A dictation started
// elsewhere (the menu, the overlay), or one that ends on its own (an error, the
// length limit, a lost microphone), must leave the next press doing the right
// thing, so the flag follows whether the coordinator records or is about to.
// A press that reaches us while we are busy waits for a later turn; it has
// already set the flag to what the user meant, so until the coordinator has
// been given it, nothing else changes the flag.
void ShellController::syncToggleShortcut()
{
    if (pressesInFlight_ > 0)
        return;
    const TranscriptionCoordinator& coordinator = model_.transcription();
    model_.shortcutManager().setRecordingShortcutActive(
        coordinator.state().kind() == TranscriptionState::Kind::Recording || coordinator.hasWaitingStart());
}

void ShellController::showTranscriptionWindow()
{
    if (!windows_.transcription)
        return;
    windows_.transcription->close();
    windows_.transcription->open(interfaceStyleFromStored(model_.settings().interfaceStyle()));
}

void ShellController::hideTranscriptionWindow()
{
    if (!windows_.transcription || model_.settings().compactWindowAlwaysVisible())
        return;
    windows_.transcription->close();
}

void ShellController::handleInterfaceStyleChange()
{
    if (!windows_.transcription || !windows_.transcription->isOpen())
        return;
    windows_.transcription->close();
    if (model_.transcription().state().kind() == TranscriptionState::Kind::Recording ||
        model_.settings().compactWindowAlwaysVisible())
        showTranscriptionWindow();
}

void ShellController::updateActivationPolicy()
{
    services_.application.setActivationPolicy(model_.settings().showInMenuBar() ? platform::ActivationPolicy::Regular
                                                                              : platform::ActivationPolicy::Prohibited);
}

void ShellController::showPresetChangeToast()
{
    if (!windows_.presetToast)
        return;
    const PresetManager& presets = model_.presetManager();
    windows_.presetToast->show(presets.selectedPreset(), presets.selectedCustomPreset(),
                               model_.settings().grammarCorrectionEnabled());
}

void ShellController::openSettings(const QString& section)
{
    if (windows_.settings)
        windows_.settings->show(section);
    restyleSettingsWindowLater();
}

void ShellController::restyleSettingsWindowLater()
{
    services_.scheduler.after(kSettingsRestyleDelay, [self = QPointer<ShellController>(this)] {
        if (self)
            SettingsWindowStyle::applyToAll();
    });
}

void ShellController::respond(const platform::UserNotification& notification, const QString& action)
{
    if (const std::optional<QFuture<void>> retried = dictationNotices_.retry(notification, action)) {
        // As a start does: the overlay shows the dictation (now transcribing).
        whenEnded(*retried, this,
                  [](const QFuture<void>& ended) { succeeded(ended, QStringLiteral("Retrying a dictation")); });
        showTranscriptionWindow();
        return;
    }
    if (action != platform::UserNotificationCenter::kOpenAction)
        return;
    if (notification.identifier.startsWith(QStringLiteral("update-available"))) {
        // Opens the settings window at its updates page, where the update is offered.
        services_.notifications.post(QString::fromLatin1(notifications::openSettingsWindow),
                                     {{kSectionKey, QStringLiteral("updates")}});
        return;
    }
    if (notification.identifier == QStringLiteral("update-error")) {
        const QVariant value = notification.userInfo.value(QStringLiteral("url"));
        const QUrl url(value.toString(), QUrl::StrictMode);
        // Only a web page: the address comes from outside (the update feed).
        if (value.typeId() == QMetaType::QString && isHttpURL(url))
            services_.urls.open(url);
        else
            AppLogger::log(LogLevel::Info, LogCategory::App,
                           QStringLiteral("Not opening the update error's address: %1").arg(value.toString()));
    }
}

std::pair<QString, QString> ShellController::permissionAlertText(const QString& type,
                                                                  platform::Accessibility::Missing missing)
{
    // The permission alert's own title and explanation, what is missing, and what to do on this desktop.
    const PermissionType permission = permissionTypeFromRawValue(type).value_or(PermissionType::Both);
    const PermissionAlertModel::Texts alert = PermissionAlertModel::texts(permission);
    QStringList hints;
    if (permission != PermissionType::Accessibility)
        hints << QStringLiteral("No microphone was found: connect one, or check the sound settings.");
    if (permission != PermissionType::Microphone) {
        const ShortcutAccessTexts& access = shortcutAccessTexts(missing);
        if (missing != platform::Accessibility::Missing::Nothing) {
            QString reason = asSentence(access.reason);
            reason[0] = reason[0].toUpper();
            hints << reason;
        }
        hints << access.remedy << kDictateFromTheTray;
    }
    return {alert.title, alert.explanation + QLatin1Char(' ') + hints.join(QLatin1Char(' '))};
}

QString ShellController::permissionAlertIdentifier(const QString& type)
{
    const PermissionType permission = permissionTypeFromRawValue(type).value_or(PermissionType::Both);
    return QStringLiteral("permission-alert-") + rawValue(permission);
}

void ShellController::tellPermissionMissing(const QString& type)
{
    const auto [title, body] = permissionAlertText(type, model_.shortcutManager().missingAccess());
    services_.userNotifications.add({permissionAlertIdentifier(type), title, body});
}

void ShellController::notifyUser(const QString& title, const QString& body)
{
    services_.userNotifications.add({newUuidString(), title, body});
}

}  // namespace ondral
