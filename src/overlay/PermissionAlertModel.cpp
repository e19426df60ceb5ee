/*
 * Turns permission types into their raw strings and back, and gives each type its alert texts and
 * its settings pane. The model reads both permissions through the platform objects it is given and
 * keeps one flag for each. It emits changed only when a flag flips, and emits dismissRequested
 * once every permission its type shows is granted. A microphone request is answered
 * asynchronously, and a refusal opens the type's settings pane.
 */
#include "overlay/PermissionAlertModel.h"

#include "core/FutureWatch.h"
#include "platform/Accessibility.h"
#include "platform/MicrophoneAccess.h"

namespace ondral {

QString rawValue(PermissionType type)
{
    switch (type) {
    case PermissionType::Microphone:
        return QStringLiteral("microphone");
    case PermissionType::Accessibility:
        return QStringLiteral("accessibility");
    case PermissionType::Both:
        return QStringLiteral("both");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

std::optional<PermissionType> permissionTypeFromRawValue(const QString& raw)
{
    // Linear search over the three types, comparing exact strings, so a differently cased string
    // such as "Microphone" gives nullopt.
    for (const PermissionType type : {PermissionType::Microphone, PermissionType::Accessibility, PermissionType::Both}) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

PermissionAlertModel::PermissionAlertModel(PermissionType type, platform::MicrophoneAccess& microphone,
                                           const platform::Accessibility& accessibility,
                                           platform::SystemSettings& settings, QObject* parent)
    : QObject(parent), type_(type), microphone_(microphone), accessibility_(accessibility), settings_(settings)
{
}

PermissionAlertModel::Texts PermissionAlertModel::texts(PermissionType type)
{
    switch (type) {
    case PermissionType::Microphone:
        // Each first string is a symbol name, painted by the view through SymbolIcons.
        return {QStringLiteral("mic.badge.xmark"), QStringLiteral("Microphone Access Required"),
                QStringLiteral("Ondral needs microphone access to record and transcribe your voice.")};
    case PermissionType::Accessibility:
        return {QStringLiteral("keyboard.badge.ellipsis"), QStringLiteral("X11 Session with XTEST Required"),
                QStringLiteral("Ondral's global shortcuts and pasting need an X11 session whose display offers the "
                               "XTEST extension.")};
    case PermissionType::Both:
        return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Microphone and X11 Required"),
                QStringLiteral("Ondral needs a microphone to record, and an X11 session with the XTEST extension "
                               "for its global shortcuts and pasting.")};
    }
    return {};
}

platform::SystemSettingsPane PermissionAlertModel::settingsPane(PermissionType type)
{
    switch (type) {
    case PermissionType::Microphone:
        return platform::SystemSettingsPane::Microphone;
    case PermissionType::Accessibility:
        return platform::SystemSettingsPane::Accessibility;
    case PermissionType::Both:
        // Both has no single pane of its own, so it opens the Privacy pane.
        return platform::SystemSettingsPane::Privacy;
    }
    return platform::SystemSettingsPane::Privacy;
}

void PermissionAlertModel::check()
{
    // Both flags are updated before the dismiss test, so the rows show the current state even when
    // the alert is about to close.
    setGranted(microphoneGranted_,
               microphone_.authorizationStatus() == platform::MicrophoneAuthorization::Authorized);
    setGranted(accessibilityGranted_, accessibility_.isProcessTrusted());
    // A permission the type does not show cannot hold up dismissal. For example, a Microphone
    // alert dismisses on microphoneGranted_ alone, whatever accessibility reports.
    const bool granted = (!showsMicrophoneRow() || microphoneGranted_) && (!showsAccessibilityRow() || accessibilityGranted_);
    if (granted)
        emit dismissRequested();
}

void PermissionAlertModel::requestMicrophone()
{
    // The lambda gets the finished future once the request ends, with this as its context object.
    whenEnded(microphone_.requestAccess(), this, [this](const QFuture<bool>& answer) {
        // A request that failed counts as refused.
        const bool granted = !answer.isCanceled() && answer.resultCount() > 0 && answer.result();
        setGranted(microphoneGranted_, granted);
        // For a Microphone alert this opens the microphone pane, and for Both it opens the Privacy
        // pane.
        if (!granted)
            openSettings();
    });
}

void PermissionAlertModel::openSettings()
{
    settings_.open(settingsPane(type_));
}

void PermissionAlertModel::later()
{
    emit dismissRequested();
}

void PermissionAlertModel::setGranted(bool& flag, bool granted)
{
    // An unchanged value emits nothing, so repeated checks do not trigger needless repaints.
    if (flag == granted)
        return;
    flag = granted;
    emit changed();
}

}  // namespace ondral
