#pragma once

#include "platform/SystemSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ondral::platform {

// A Linux desktop's settings. Permissions to record and to post key presses
// are not granted per application there; what can help with the microphone
// is the sound settings' list of inputs: a mixer (pavucontrol) where one is
// installed, else the sound page of a desktop's control centre. The privacy
// page, which covers the microphone too, opens the same; nothing opens for
// Accessibility, which an X11 session has without settings. The programs and
// their arguments are fixed; nothing from outside goes into them.
class DesktopSystemSettings final : public SystemSettings {
public:
    struct Programs {
        // The full path of an installed program, or empty.
        std::function<QString(const QString& program)> find;
        // Starts a program detached; whether it started.
        std::function<bool(const QString& path, const QStringList& arguments)> start;

        // PATH lookup and a detached process.
        static Programs system();
    };

    explicit DesktopSystemSettings(Programs programs = Programs::system());

    bool open(SystemSettingsPane pane) override;

private:
    Programs programs_;
};

}  // namespace ondral::platform
