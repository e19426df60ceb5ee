#pragma once

#include "dictation/PasteKeyboard.h"
#include "platform/PasteKeys.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ondral {

class AppSettings;

namespace platform {
class Accessibility;
class HotKeyService;
class KeyEventPoster;
class UserNotificationCenter;
class Workspace;
}  // namespace platform

// Pastes a finished dictation into the application in front.
class PasteClient {
public:
    virtual ~PasteClient() = default;

    // Pastes `text` into the application in front. Returns at once (main
    // thread); the rest runs on the main loop and never fails.
    virtual void paste(const QString& text) = 0;

    // Ondral is about to quit: what waits to be pasted goes out now, and the
    // future finishes once each text has been pasted or the user told that
    // it was not; what is not pasted `within` that time is told then. Never
    // fails.
    virtual QFuture<void> finishBeforeQuit(std::chrono::milliseconds within)
    {
        Q_UNUSED(within);
        return QtFuture::makeReadyFuture();
    }
};

// The platform services the clipboard paste uses.
struct PasteServices {
    platform::Pasteboard& pasteboard;
    platform::KeyEventPoster& keys;
    platform::Accessibility& accessibility;
    platform::UserNotificationCenter& notifications;
    platform::Scheduler& scheduler;
    const platform::Workspace& workspace;
    platform::HotKeyService& hotKeys;
    // Whether a menu of Ondral's own holds the keyboard now.
    std::function<bool()> menuOpen = [] { return false; };

    // The application's clipboard, XTest, freedesktop notifications, the main
    // loop, the X11 workspace, the process's global hot keys and its popup menus.
    static PasteServices system();
};

// The key chord that pastes into a window.
struct PasteChord {
    Qt::Key key = platform::pasteKeys::clipboard.key;
    Qt::KeyboardModifiers modifiers = platform::pasteKeys::clipboard.modifiers;
    // The window pastes the primary selection with it, not the clipboard.
    bool pastesPrimarySelection = false;

    friend bool operator==(const PasteChord&, const PasteChord&) = default;

    // Ctrl+V; in a terminal emulator, where Ctrl+V types a control character,
    // the terminal's own chord: Ctrl+Shift+V, or Shift+Insert in those of the
    // xterm kind. `windowClass` is the class of the window's WM_CLASS.
    static PasteChord forWindowClass(const std::optional<QString>& windowClass);
};

// Writes the clipboard, then presses the paste chord of the window in front
// 0.1 s later. Pastes are taken one at a time, in order: the next one's text
// goes on the clipboard only when the previous paste's turn has ended.
//
// The chord waits until the user has let go of the keyboard, and until a menu
// of Ondral's own that holds it has closed (PasteKeyboard).
// A key held as it goes out, or pressed before the window has asked for the
// text, can keep the window from taking it (the user presses push-to-talk at
// that moment). When the window has not asked within 3 s, the chord waits
// for the keys as before and goes out once more.
//
// With "restoreClipboardAfterPaste" on, a turn starts by copying what the
// clipboard holds (read off the main thread: its owner may be slow to hand
// over a large image); the text goes on the clipboard once that copy is
// made, within the time the clipboard gives its owner (QtPasteboard). What
// the owner did not hand over in that time is left out of the copy, and the
// log names it. If no copy can be made (the owner does not answer at all)
// the paste goes on, nothing is put back afterwards, and the log says so.
//
// A turn ends once the front application has been handed the text after the
// key press, and no sooner than 0.5 s after it. With
// "restoreClipboardAfterPaste" on, the clipboard the user had (each kind of
// content) is then put back, unless something else has been copied meanwhile
// or another paste follows; a paste that follows keeps the user's clipboard,
// not the previous dictation, as the one to put back at the end. If nothing
// asks for the text within 3 s the paste did not land: the text stays on the
// clipboard for the user to paste by hand, and a notification says so.
//
// Without Accessibility trust (no X11 display with XTEST, as on Wayland) no
// key is pressed: the text stays on the clipboard and a notification asks the
// user to paste it.
//
// Right before the chord goes out, the clipboard must still hold the text,
// or the window would paste what another application copied meanwhile. When
// it does not, the clipboard is read: the same text (a clipboard manager took
// it over) is pasted as it is; anything else is kept aside, the text put back
// and checked again 0.1 s later, and what was kept aside is what comes back
// after the paste, with "restoreClipboardAfterPaste" on or off (a text that
// was not pasted stays, as always). Taken again by then, the clipboard is
// left to whoever took it, no key is pressed, and a notification shows the
// text.
//
// A notification of a text not pasted shows the text in full: the next
// dictation's paste takes the clipboard. The same goes for a text not asked
// for within 3 s after the clipboard changed, unless the clipboard holds the
// same text (a clipboard manager served it, most likely to the window).
//
// When Ondral quits, the chord waits for no key: Ondral's own shortcuts are
// suspended if one is held, so its grab ends, and the chord goes out with the
// held modifiers let go. Nor does it wait for the clipboard's owner: a copy
// under way is given up, and no other is made, so nothing is put back after
// those pastes. The clipboard goes with the process, so a text that could not
// be pasted then, or not within the time the quit has, is shown in a
// notification instead.
class ClipboardPasteClient final : public PasteClient {
public:
    static constexpr std::chrono::milliseconds kKeyPressDelay{100};
    static constexpr std::chrono::milliseconds kRestoreDelay{500};
    static constexpr std::chrono::milliseconds kHandOverTimeout{3000};
    static const QString kNotificationTitle;
    static const QString kNotificationBody;
    static const QString kNotPastedTitle;
    static const QString kNotPastedBody;
    // The same, when the clipboard no longer holds the text.
    static const QString kNotPastedClipboardChangedBody;
    static const QString kClipboardTakenBody;
    static const QString kQuitNotPastedTitle;

    explicit ClipboardPasteClient(AppSettings& settings);
    ClipboardPasteClient(AppSettings& settings, PasteServices services);
    ~ClipboardPasteClient() override;

    void paste(const QString& text) override;
    QFuture<void> finishBeforeQuit(std::chrono::milliseconds within) override;

    // The notification's body for `text` left unpasted as Ondral quit.
    static QString quitNotPastedBody(const QString& text);

private:
    void startNext();
    void putTextOnClipboard();
    void performPaste();
    void pressPasteKeyWhenLetGo();
    void pressPasteKey();
    // The clipboard no longer holds the text as the chord is due.
    void clipboardTakenBeforeKey();
    void postPasteKey();
    // Hears of the requests for this turn's text.
    platform::Pasteboard::HandedOver handOverWatch();
    void handedOver(quint64 turn);
    void shortestWaitPassed();
    void giveUp();
    // The text was not asked for, and the clipboard no longer holds it.
    void giveUpAfterClipboardChanged();
    void endTurn();
    void restoreClipboard();
    // Finishes the quit once what was told last has gone out.
    void finishQuit();
    // The quit waits no longer: what is not pasted yet is told.
    void quitTimeUp();
    void notify(const QString& title, const QString& body);
    // Tells that this turn's text could not be pasted, with the text in full:
    // the clipboard keeps it only until the next dictation is pasted.
    void tellNotPasted(const QString& title, const QString& body);
    void tellQuitNotPasted(const QString& text);
    // Gets the copy of the clipboard, or nothing and why not.
    using AfterRead = std::function<void(const std::optional<platform::PasteboardCopy>& copy, const QString& whyNot)>;
    // Reads the clipboard without holding up the main loop; once Ondral
    // quits, `then` gets nothing at once.
    void readClipboard(AfterRead then);
    // Ondral quits: the read under way is given up, and its `then` gets nothing.
    void cutReadShort();
    // Runs `step` after `delay` unless the turn ends first.
    void schedule(std::chrono::milliseconds delay, void (ClipboardPasteClient::*step)());

    AppSettings& settings_;
    PasteServices services_;
    // The texts waiting for their turn.
    std::deque<QString> queue_;
    // Counts turns; a hand-over of an earlier turn's text is not this one's.
    quint64 turn_ = 0;
    bool inTurn_ = false;
    bool keyPressed_ = false;
    bool handedOver_ = false;
    bool waitedShortest_ = false;
    PasteKeyboard keyboard_;
    // Whether the chord went out again for keys held at its first press.
    bool pressedAgain_ = false;
    // Whether the text was put back on the clipboard for the chord due.
    bool textPutBack_ = false;
    // What to put back on the clipboard after the last turn.
    struct Backup {
        platform::PasteboardContents contents;  // empty: nothing
        // Copied by another application while a text waited, not before the
        // dictation: put back whatever the setting.
        bool copiedMeanwhile = false;
    };
    // Set while a restore is owed.
    std::optional<Backup> backup_;
    // The read of the clipboard under way, and what follows it.
    QFuture<platform::PasteboardCopy> clipboardRead_;
    AfterRead afterRead_;
    // The text of this turn.
    QString pastedText_;
    std::vector<platform::ScheduledTaskHandle> steps_;
    // Set once Ondral quits: finished when the last turn has ended and what
    // it had to tell has reached the notification server.
    std::shared_ptr<QPromise<void>> quit_;
    platform::ScheduledTaskHandle quitTimeUp_;
    QFuture<void> lastNotice_ = QtFuture::makeReadyFuture();
    // Work scheduled on the main loop checks this before touching the client.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ondral
