#pragma once

// A fake dictation and the services the overlay's transcription views are
// given, all in memory, on a manual clock.
#include "HotkeyKit/HotkeyManager.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "dictation/TranscriptionError.h"
#include "overlay/OverlayEnvironment.h"
#include "overlay/PermissionAlertModel.h"
#include "overlay/TranscriptionService.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeFrontApplicationProvider.h"
#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/ManualScheduler.h"
#include "shortcuts/ShortcutManager.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace ondral::test {

// The dictation as the views see it; the test moves its state. The
// operations behave like the coordinator's where the views can tell: a start
// records (or fails and shows the failure), a start while recording or a
// stop outside a recording is refused, a cancel returns to idle.
class FakeTranscriptionService final : public TranscriptionService {
public:
    explicit FakeTranscriptionService(const platform::Clock& clock) : clock_(clock) {}

    const TranscriptionState& state() const override { return state_; }
    float audioLevel() const override { return level; }
    std::optional<QDateTime> recordingStartTime() const override { return startTime_; }
    bool reachedLengthLimit() const override { return lengthLimitReached; }

    QFuture<void> startRecording() override
    {
        calls << QStringLiteral("start");
        if (state_.kind() == TranscriptionState::Kind::Recording)
            return refused(TranscriptionError::Kind::AlreadyRecording);
        setState(TranscriptionState::recording());
        if (startFailure) {
            setState(TranscriptionState::failed(startFailure));
            return QtFuture::makeExceptionalFuture(startFailure);
        }
        return QtFuture::makeReadyFuture();
    }

    QFuture<void> stopRecording() override
    {
        calls << QStringLiteral("stop");
        if (state_.kind() != TranscriptionState::Kind::Recording)
            return refused(TranscriptionError::Kind::NotRecording);
        setState(TranscriptionState::processing());
        return QtFuture::makeReadyFuture();
    }

    QFuture<void> cancel() override
    {
        calls << QStringLiteral("cancel");
        setState(transcribingBehind ? TranscriptionState::transcribing() : TranscriptionState::idle());
        return QtFuture::makeReadyFuture();
    }

    void reset() override
    {
        calls << QStringLiteral("reset");
        setState(TranscriptionState::idle());
    }

    // Sends the kept recording again when there is one (`keepsRecording`),
    // else starts anew.
    QFuture<void> retry() override
    {
        if (!keepsRecording) {
            reset();
            return startRecording();
        }
        calls << QStringLiteral("retranscribe");
        setState(TranscriptionState::transcribing());
        return QtFuture::makeReadyFuture();
    }

    // Moves the state as the coordinator does: a recording has a start time, nothing else has.
    void setState(TranscriptionState state)
    {
        const bool recording = state.kind() == TranscriptionState::Kind::Recording;
        if (recording != startTime_.has_value()) {
            startTime_ = recording ? std::optional<QDateTime>(clock_.now()) : std::nullopt;
            emit recordingStartTimeChanged();
        }
        if (state == state_)
            return;
        state_ = std::move(state);
        emit stateChanged();
    }

    // The recording as it is before the microphone's first audio: without a start time.
    void awaitFirstAudio()
    {
        startTime_.reset();
        emit recordingStartTimeChanged();
    }

    static TranscriptionState failedWith(TranscriptionError error)
    {
        return TranscriptionState::failed(std::make_exception_ptr(std::move(error)));
    }

    static TranscriptionState completedWith(const QString& text)
    {
        return TranscriptionState::completed(TranscriptionResult(QUuid::createUuid(), TranscriptionText(text),
                                                                 std::nullopt, QStringLiteral("model"), Duration(1.0),
                                                                 {}, std::nullopt, QDateTime::currentDateTimeUtc()));
    }

    float level = 0;
    bool lengthLimitReached = false;
    std::exception_ptr startFailure;
    bool keepsRecording = false;
    // A cancel leaves dictations recorded before still being transcribed.
    bool transcribingBehind = false;
    QStringList calls;

private:
    static QFuture<void> refused(TranscriptionError::Kind kind)
    {
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(TranscriptionError(kind)));
    }

    const platform::Clock& clock_;
    TranscriptionState state_;
    std::optional<QDateTime> startTime_;
};

// The services of the views, with a record of what the views asked for.
class OverlayTestServices {
public:
    OverlayTestServices()
    {
        notifications.observe(QString::fromLatin1(notifications::hideTranscriptionWindow), &notifications,
                              [this](const platform::Notification&) { ++hideRequests; });
        shortcuts.checkAccessibilityPermissions();
    }

    OverlayEnvironment environment()
    {
        return {transcription, shortcuts,  settings,       notifications, clock,
                scheduler,     microphone, frontApplication,
                [this](PermissionType type) { presentedAlerts.push_back(type); }};
    }

    void advance(std::chrono::milliseconds by)
    {
        scheduler.advance(by);
        QCoreApplication::sendPostedEvents();
    }

    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    platform::fake::FakeHotKeyService hotKeys;
    HotkeyKit::HotkeyManager hotkeyManager{hotKeys, scheduler, clock, [](const QString&) {}};
    platform::fake::FakeAccessibility accessibility;
    platform::NotificationCenter notifications;
    ShortcutManager shortcuts{hotkeyManager, settings, accessibility, notifications, [](const QString&) {}};
    platform::fake::FakeMicrophoneAccess microphone;
    platform::fake::FakeFrontApplicationProvider frontApplication;
    FakeTranscriptionService transcription{clock};

    int hideRequests = 0;
    std::vector<PermissionType> presentedAlerts;
};

class OverlayFixture : public ::testing::Test, public OverlayTestServices {};

}  // namespace ondral::test
