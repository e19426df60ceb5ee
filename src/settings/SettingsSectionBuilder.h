#pragma once

#include "settings/FeedbackForm.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace ondral {

class AppSettings;
class AudioDeviceManager;
class SettingsReset;

namespace platform {
class NotificationCenter;
class Scheduler;
class URLOpener;
}  // namespace platform

// What the pages of the settings window work with.
struct SettingsServices {
    AppSettings& settings;
    AudioDeviceManager& audioDevices;
    SettingsReset& reset;
    platform::NotificationCenter& notifications;
    platform::Scheduler& scheduler;
    platform::URLOpener& urls;
    AboutInfo about;
};

// Turns a section's identifier into a new page: the settings window's own
// pages, and those the other subsystems provide (vocabulary, presets,
// shortcuts, updates; whoever composes the application hands them in). A
// page is built afresh on every call, so its view state starts over.
class SettingsSectionBuilder {
public:
    using PageFactory = std::function<QWidget*()>;

    explicit SettingsSectionBuilder(SettingsServices services) : services_(std::move(services)) {}

    // The page of another subsystem for the section `id`.
    void providePage(const QString& id, PageFactory factory);

    // The page for `id` (compared exactly, case included); an empty page for
    // an identifier that names no section or whose page nobody provided.
    QWidget* build(const QString& id) const;

    const SettingsServices& services() const { return services_; }

private:
    SettingsServices services_;
    QHash<QString, PageFactory> provided_;
};

}  // namespace ondral
