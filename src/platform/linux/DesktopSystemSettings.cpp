/*
 * Opens a desktop's sound settings through the injected find and start functions, trying a fixed
 * list of programs in order. Every pane but Accessibility opens the same list; Accessibility opens
 * nothing.
 */
#include "platform/linux/DesktopSystemSettings.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "app.ondral.platform.settings")

struct SoundSettings {
    const char* program;
    QStringList arguments;
};

// In the order they are tried.
const SoundSettings kSoundSettings[] = {
    {"pavucontrol", {QStringLiteral("--tab=4")}},  // its input devices
    {"gnome-control-center", {QStringLiteral("sound")}},
    {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
    {"cinnamon-settings", {QStringLiteral("sound")}},
    {"mate-volume-control", {}},
};

}  // namespace

// A single instance, built on the first call, that uses the real PATH lookup and process start.
SystemSettings& SystemSettings::system()
{
    static DesktopSystemSettings settings;
    return settings;
}

DesktopSystemSettings::Programs DesktopSystemSettings::Programs::system()
{
    return {[](const QString& program) { return QStandardPaths::findExecutable(program); },
            [](const QString& path, const QStringList& arguments) { return QProcess::startDetached(path, arguments); }};
}

DesktopSystemSettings::DesktopSystemSettings(Programs programs) : programs_(std::move(programs)) {}

bool DesktopSystemSettings::open(SystemSettingsPane pane)
{
    // This is checked before the loop, so no program is looked up for this pane.
    if (pane == SystemSettingsPane::Accessibility) {
        qCInfo(lcSettings) << "No settings grant Accessibility on this desktop";
        return false;
    }
    // Example: pavucontrol is missing and gnome-control-center is found but fails to start. The
    // loop logs a warning and goes on to systemsettings. It returns false only after every
    // candidate was missing or failed to start.
    for (const SoundSettings& candidate : kSoundSettings) {
        const QString path = programs_.find(QString::fromLatin1(candidate.program));
        if (path.isEmpty())
            continue;
        if (programs_.start(path, candidate.arguments))
            return true;
        qCWarning(lcSettings) << "Could not start" << path;
    }
    qCInfo(lcSettings) << "No sound settings are installed";
    return false;
}

}  // namespace ondral::platform
