#pragma once

#include "platform/SystemSettings.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ondral {

namespace platform {
class Accessibility;
class MicrophoneAccess;
}  // namespace platform

// The permission a permission alert asks for; also the value of "type" in
// the user info of "showPermissionAlert".
enum class PermissionType { Microphone, Accessibility, Both };

// "microphone", "accessibility", "both".
QString rawValue(PermissionType type);
std::optional<PermissionType> permissionTypeFromRawValue(const QString& raw);

// The state of the permission alert: the texts of its type, whether each
// permission it shows is granted, and its actions. It checks the
// permissions when asked (the alert came on screen, the application became
// active) and asks to be dismissed once those of its type are all granted.
//
// On this desktop the microphone counts as granted when an input can be
// opened, Accessibility when key presses can be posted (an X11 display with
// XTEST); neither ever prompts. The settings opened for a type are the
// desktop's sound settings. Nothing grants Accessibility: it comes with the
// session, so its row has no "Grant" and an alert for it alone opens no
// settings.
class PermissionAlertModel : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString symbol;
        QString title;
        QString explanation;
    };
    static inline const QString kMicrophoneRowTitle = QStringLiteral("Microphone");
    static inline const QString kAccessibilityRowTitle = QStringLiteral("X11 with XTEST");

    PermissionAlertModel(PermissionType type, platform::MicrophoneAccess& microphone,
                         const platform::Accessibility& accessibility, platform::SystemSettings& settings,
                         QObject* parent = nullptr);

    static Texts texts(PermissionType type);
    static platform::SystemSettingsPane settingsPane(PermissionType type);

    PermissionType type() const { return type_; }
    bool showsMicrophoneRow() const { return type_ != PermissionType::Accessibility; }
    bool showsAccessibilityRow() const { return type_ != PermissionType::Microphone; }
    // Whether "Open Settings" can open anything for the type.
    bool offersSettings() const { return type_ != PermissionType::Accessibility; }
    bool microphoneGranted() const { return microphoneGranted_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }

    // Reads both permissions without asking the user; asks to be dismissed
    // when those of the type are granted.
    void check();
    // "Grant" of the microphone row: asks for access; refused, it opens the
    // settings of the alert's type.
    void requestMicrophone();
    // "Open Settings": opens the settings of the type and stays open.
    void openSettings();
    // "Later".
    void later();

signals:
    void changed();
    void dismissRequested();

private:
    void setGranted(bool& flag, bool granted);

    PermissionType type_;
    platform::MicrophoneAccess& microphone_;
    const platform::Accessibility& accessibility_;
    platform::SystemSettings& settings_;
    bool microphoneGranted_ = false;
    bool accessibilityGranted_ = false;
};

}  // namespace ondral
