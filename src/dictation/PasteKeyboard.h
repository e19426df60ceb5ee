#pragma once

#include "platform/Scheduler.h"

#include <Qt>

#include <chrono>
#include <functional>

namespace ondral {

namespace platform {
class HotKeyService;
class KeyEventPoster;
}  // namespace platform

// The keys the user holds around a paste chord.
//
// Before it goes out, the chord waits until the user has let go of the
// keyboard: a key still held would join it, and while one of Ondral's own
// shortcuts is held its key grab takes every key stroke, so the chord would
// reach nothing. The wait lasts as long as such a shortcut is held (push-to-talk
// held for the next dictation), and up to 2 s for other keys; after that (a
// stuck key) the chord goes out with the held modifiers let go for it. A menu
// of Ondral's own that holds the keyboard would take the chord too, so it
// waits until the menu has closed; a menu that holds no keyboard is no reason
// to wait.
//
// After it has gone out, a key held then or pressed before the window has
// asked for the text can have kept the window from taking it.
class PasteKeyboard {
public:
    static constexpr std::chrono::milliseconds kPoll{50};
    static constexpr std::chrono::milliseconds kLongestWait{2000};

    // `menuOpen`: whether a menu of Ondral's own holds the keyboard now.
    PasteKeyboard(platform::KeyEventPoster& keys, platform::HotKeyService& hotKeys, platform::Scheduler& scheduler,
                  std::function<bool()> menuOpen);
    ~PasteKeyboard();
    PasteKeyboard(const PasteKeyboard&) = delete;
    PasteKeyboard& operator=(const PasteKeyboard&) = delete;

    // Runs `press` once the user has let go of the keyboard, or at once.
    void whenLetGo(std::function<void()> press);
    // Ondral quits: from now on nothing waits for keys.
    void hurry() { hurried_ = true; }

    // Posts the chord; false when it could not be posted. Keys held are
    // watched for from then on, until stopWatching().
    bool post(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void stopWatching();
    // Whether keys were held as the last chord went out, or since, while watched.
    bool keysHeldAtPost() const { return keysHeldAtPost_; }

    // Ends a wait or a watch under way.
    void stop();

private:
    // Whether the chord waits another poll for the keys the user holds.
    bool waits();

    platform::KeyEventPoster& keys_;
    platform::HotKeyService& hotKeys_;
    platform::Scheduler& scheduler_;
    const std::function<bool()> menuOpen_;
    bool hurried_ = false;
    // How long keys have been held, with none of Ondral's shortcuts among
    // them, since the chord was due.
    std::chrono::milliseconds waited_{0};
    platform::ScheduledTaskHandle wait_;
    bool keysHeldAtPost_ = false;
    platform::ScheduledTaskHandle watch_;
};

}  // namespace ondral
