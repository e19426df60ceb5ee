/*
 * Test doubles for the app layer. RecordingWindows stands in for all four window-facing interfaces
 * and logs each request as a short string in calls. FakeUpdateService logs checks and lets a test
 * flip availability. FakeServices owns every dependency as a member and appends to order on each
 * factory call. ShellFixture wires them: members are built in declaration order, so services
 * exists before model, and model and windows before shell, each taking references to the earlier
 * ones.
 */
#pragma once

// The application's model over fakes: settings in memory, the real shortcut
// manager on an in-process hot-key service, scriptable pipeline parts, and a
// factory that records the order in which the model asks for its services.

#include "app/AppModel.h"
#include "app/ShellController.h"
#include "app/ShellWindows.h"
#include "app/UpdateService.h"
#include "audio/AudioDeviceManager.h"
#include "core/AppSettings.h"
#include "core/ServiceConfig.h"
#include "dictation/MediaController.h"
#include "dictation/PresetManager.h"
#include "dictation/TranscriptionProviderConfig.h"
#include "platform/Bundle.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/FakeSharedApplication.h"
#include "platform/fake/RecordingURLOpener.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "shortcuts/ShortcutManager.h"

#include "dictation/CoordinatorFakes.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ondral::test {

// Keeps the windows it is asked to show, as names ("hud", "pill", "toast ...", "settings ...").
struct RecordingWindows final : TranscriptionWindowHost, PresetToastHost, SettingsWindowPresenter, OnboardingPresenter {
    void open(InterfaceStyle style) override
    {
        // Compact maps to "open pill", any other style to "open hud". The style is kept so isOpen
        // and close can see it.
        calls << (style == InterfaceStyle::Compact ? QStringLiteral("open pill") : QStringLiteral("open hud"));
        openStyle = style;
    }
    void close() override
    {
        // A close is logged only when something is open, so repeated closes leave a single entry.
        if (openStyle)
            calls << QStringLiteral("close");
        openStyle.reset();
    }
    bool isOpen() const override { return openStyle.has_value(); }

    void show(TranscriptionPreset preset, const OptionalCustomPreset& custom, bool grammar) override
    {
        // Builds "toast " plus rawValue(preset), then a space and the custom preset's name when
        // there is one, then " grammar" when set. For a custom preset "Notes" with grammar on:
        // "toast <raw> Notes grammar".
        calls << QStringLiteral("toast %1%2%3")
                     .arg(rawValue(preset), custom ? QStringLiteral(" ") + custom->name : QString(),
                          grammar ? QStringLiteral(" grammar") : QString());
    }
    void show(const QString& section) override { calls << QStringLiteral("settings ") + section; }
    void present() override { calls << QStringLiteral("onboarding"); }

    QStringList calls;
    std::optional<InterfaceStyle> openStyle;
};

// An update manager whose answers the test sets.
class FakeUpdateService final : public UpdateService {
public:
    bool isUpdateAvailable() const override { return available; }
    // Ready futures let a caller that waits on the check go on at once.
    QFuture<void> checkAutomatically() override
    {
        calls << QStringLiteral("automatic check");
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> checkForUpdates(bool silent) override
    {
        calls << (silent ? QStringLiteral("silent check") : QStringLiteral("check"));
        return QtFuture::makeReadyFuture();
    }
    void showUpdateWindow() override { calls << QStringLiteral("update window"); }

    // Emits availableUpdateChanged on every call, even when the value is unchanged.
    void setAvailable(bool value)
    {
        available = value;
        emit availableUpdateChanged();
    }

    bool available = false;
    QStringList calls;
};

// Everything a model is made of, in memory.
class FakeServices final : public AppServiceFactory {
public:
    // `withUpdateManager`: whether an update manager is wired in.
    explicit FakeServices(bool withUpdateManager = false) : withUpdateManager(withUpdateManager)
    {
        // Scripts one USB input device and refreshes the device manager, so the list is filled
        // before any model asks. The microphone reports authorised access.
        devices.script({{QStringLiteral("alsa_input.usb"), QStringLiteral("USB Microphone")}}, std::nullopt);
        deviceManager.refreshDevices();
        microphone.status = platform::MicrophoneAuthorization::Authorized;
    }

    ShortcutManager& shortcutManager() override {
        asked(QStringLiteral("shortcutManager"));
        return shortcuts;
    }
    UpdateService* updateManager() override
    {
        asked(QStringLiteral("updateManager"));
        // The call is logged even when no update manager is wired in and null is returned.
        return withUpdateManager ? &updates : nullptr;
    }
    AppSettings& settings() override {
        asked(QStringLiteral("settings"));
        return appSettings;
    }
    AudioDeviceManager& audioDeviceManager() override {
        asked(QStringLiteral("audioDeviceManager"));
        return deviceManager;
    }
    std::shared_ptr<Recorder> makeRecorder(AudioDeviceManager&, double sampleRate) override
    {
        asked(QStringLiteral("recorder %1").arg(sampleRate));
        // Each call makes a new FakeRecorder on the temporary folder's path; recorder holds only
        // the latest.
        recorder = std::make_shared<FakeRecorder>(folder.path());
        return recorder;
    }
    const ServiceConfig& serviceConfig() override {
        asked(QStringLiteral("serviceConfig"));
        return config;
    }
    std::shared_ptr<TranscriptionEngine> makeEngine(const TranscriptionProviderConfig& providerConfig) override
    {
        // Logs "engine " with the base URL, empty when there is none, and keeps the config for
        // inspection. A set realEngine takes priority, and engine is then left unchanged.
        asked(QStringLiteral("engine ") + providerConfig.baseURL.value_or(QUrl()).toString());
        engineConfig = providerConfig;
        if (realEngine)
            return realEngine();
        engine = std::make_shared<FakeEngine>();
        return engine;
    }
    std::shared_ptr<PasteClient> makePasteClient(AppSettings&) override
    {
        asked(QStringLiteral("pasteClient"));
        paste = std::make_shared<FakePasteClient>();
        return paste;
    }
    std::shared_ptr<TextPostProcessor> makeVocabularyStep(AppSettings&) override
    {
        asked(QStringLiteral("vocabularyStep"));
        return std::make_shared<FakePostProcessor>();
    }
    PresetManager& presetManager() override {
        asked(QStringLiteral("presetManager"));
        return presets;
    }
    std::unique_ptr<MediaController> makeMediaController(AppSettings& settings) override
    {
        asked(QStringLiteral("mediaController"));
        return std::make_unique<MediaController>(players, settings);
    }
    TranscriptionCoordinator::PresetServices presetServices() override
    {
        asked(QStringLiteral("presetServices"));
        if (realPresetServices)
            return realPresetServices();
        // Without realPresetServices, the HTTP client factory yields a null pointer, so the preset
        // step has no backend.
        return {[] { return std::shared_ptr<HTTPClientProtocol>(); }, config, clock};
    }
    platform::UserNotificationCenter& userNotifications() override
    {
        asked(QStringLiteral("userNotifications"));
        return notices;
    }

    // When set before the model is built: the engine it gets in place of the
    // scriptable one (`engine` stays null), and how its preset step reaches a
    // backend (else it has none).
    std::function<std::shared_ptr<TranscriptionEngine>()> realEngine;
    std::function<TranscriptionCoordinator::PresetServices()> realPresetServices;

    // The names of the services asked for, in order.
    QStringList order;
    bool withUpdateManager = false;

    // Members are built in this order, and later ones take earlier ones by reference. Examples:
    // bundle before config, defaults and loginItems before appSettings, clock before scheduler,
    // and hotkeyManager before shortcuts. Reordering them would pass unbuilt objects.
    QTemporaryDir folder;
    platform::Bundle bundle{{{QStringLiteral("SUPABASE_URL"), QStringLiteral("https://project.example.com")}}};
    ServiceConfig config{&bundle};
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings appSettings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    platform::NotificationCenter notifications;
    platform::fake::FakeAccessibility accessibility;
    platform::fake::FakeHotKeyService hotKeys;
    // The final argument is a callback that ignores its string.
    HotkeyKit::HotkeyManager hotkeyManager{hotKeys, scheduler, clock, [](const QString&) {}};
    ShortcutManager shortcuts{hotkeyManager, appSettings, accessibility, notifications, [](const QString&) {}};
    FakeUpdateService updates;
    platform::fake::FakeAudioDeviceProvider devices;
    platform::fake::FakeMicrophoneAccess microphone;
    AudioDeviceManager deviceManager{devices, microphone, appSettings};
    PresetManager presets{defaults, notifications, clock};
    platform::fake::FakeMediaPlayers players;
    // Where the model tells what a quit left undone.
    platform::fake::RecordingUserNotificationCenter notices;

    // Null until the matching factory method is first called.
    std::shared_ptr<FakeRecorder> recorder;
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<FakePasteClient> paste;
    // Empty until makeEngine runs; holds the config the model passed last.
    std::optional<TranscriptionProviderConfig> engineConfig;

private:
    // Every factory method calls this first, so order lists the requests even for ones returning
    // null.
    void asked(const QString& name) { order << name; }
};

// A model over fakes and the shell's delegate over it, with every window it opens recorded.
class ShellFixture : public ::testing::Test {
public:
    // Forwards the flag, so a fixture built with true gives the model an update manager.
    explicit ShellFixture(bool withUpdateManager = false) : services(withUpdateManager) {}

    FakeServices services;
    AppModel model{services};
    platform::fake::FakeSharedApplication application;
    platform::fake::RecordingUserNotificationCenter userNotifications;
    platform::fake::RecordingURLOpener urls;
    RecordingWindows windows;
    // One RecordingWindows serves as all three window hosts, so a test reads every window request,
    // in order, from a single calls list.
    ShellController shell{model,
                          {services.notifications, services.scheduler, application, userNotifications, urls},
                          {&windows, &windows, &windows}};
};

// Runs what was handed to later turns of the event loop.
inline void runLaterTurns()
{
    // Events posted while earlier ones are handled reach only a later pass. Five passes deliver
    // chains of deferred work up to five turns deep.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

}  // namespace ondral::test
