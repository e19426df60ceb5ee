/*
 * Holds a paste chord back while the user holds keys, an Ondral shortcut or a keyboard-holding
 * Ondral menu, polling every kPoll, then posts it. After the post it keeps noting whether any key
 * is held, until the watch is stopped.
 */
#include "dictation/PasteKeyboard.h"

#include "core/Logging.h"
#include "platform/HotKeyService.h"
#include "platform/KeyEventPoster.h"

namespace ondral {

namespace {

void log(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::Transcription, message);
}

}  // namespace

PasteKeyboard::PasteKeyboard(platform::KeyEventPoster& keys, platform::HotKeyService& hotKeys,
                             platform::Scheduler& scheduler, std::function<bool()> menuOpen)
    : keys_(keys), hotKeys_(hotKeys), scheduler_(scheduler), menuOpen_(std::move(menuOpen))
{
}

PasteKeyboard::~PasteKeyboard()
{
    // Cancels the polls still pending, whose callbacks capture this.
    stop();
}

void PasteKeyboard::whenLetGo(std::function<void()> press)
{
    // Each chord gets its own 2 s allowance for ordinary held keys.
    waited_ = std::chrono::milliseconds(0);
    if (!waits())
        return press();
    log(LogLevel::Info, menuOpen_() ? QStringLiteral("The paste key waits until Ondral's menu has closed")
                                    : QStringLiteral("The paste key waits until the keys held are let go"));
    // The poll cancels itself before pressing, so `press` runs only once.
    wait_ = scheduler_.every(kPoll, [this, press = std::move(press)] {
        if (waits())
            return;
        wait_->cancel();
        press();
    });
}

bool PasteKeyboard::waits()
{
    if (hurried_)
        return false;
    if (menuOpen_()) {
        waited_ = std::chrono::milliseconds(0);
        return true;
    }
    if (!keys_.anyKeyHeld())
        return false;
    if (hotKeys_.isHotKeyHeld()) {
        waited_ = std::chrono::milliseconds(0);
        return true;
    }
    // Each check with only ordinary keys held adds 50 ms, and a menu or shortcut resets the count.
    // The check in whenLetGo and 39 polls bring it to 2000, so the 40th poll lets the chord go.
    if (waited_ >= kLongestWait) {
        log(LogLevel::Warning, QStringLiteral("Keys are still held %1 s after the paste was due; the paste key is "
                                              "pressed with the modifiers let go")
                                   .arg(kLongestWait.count() / 1000.0));
        return false;
    }
    waited_ += kPoll;
    return true;
}

bool PasteKeyboard::post(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Held keys are sampled before and after the stroke, then at each poll. The flag only turns
    // true until the next post sets it afresh.
    const bool heldBefore = keys_.anyKeyHeld();
    if (!keys_.postKeyStroke(key, modifiers))
        return false;
    keysHeldAtPost_ = heldBefore || keys_.anyKeyHeld();
    // A watch left from an earlier chord is cancelled, so only one poll updates the flag.
    stopWatching();
    watch_ = scheduler_.every(kPoll, [this] { keysHeldAtPost_ = keysHeldAtPost_ || keys_.anyKeyHeld(); });
    return true;
}

void PasteKeyboard::stopWatching()
{
    // The handle is cleared before cancelling, so a later call finds nothing to cancel.
    if (watch_)
        std::exchange(watch_, nullptr)->cancel();
}

void PasteKeyboard::stop()
{
    stopWatching();
    if (wait_)
        std::exchange(wait_, nullptr)->cancel();
}

}  // namespace ondral
