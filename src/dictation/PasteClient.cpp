#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "core/FutureWatch.h"
#include "core/Logging.h"
#include "core/Uuid.h"
#include "platform/Accessibility.h"
#include "platform/HotKeyService.h"
#include "platform/KeyEventPoster.h"
#include "platform/Popups.h"
#include "platform/UserNotificationCenter.h"
#include "platform/linux/X11Workspace.h"

#include <QFutureWatcher>

namespace ondral {

namespace {

void log(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::Transcription, message);
}

// Terminal emulators by the class of their windows (compared without case).
// Ctrl+V types a control character in all of them. Those of the xterm kind
// paste the primary selection with Shift+Insert; the others paste the
// clipboard with Ctrl+Shift+V.
struct Terminal {
    const char* windowClass;
    bool xtermKind;
};
constexpr Terminal kTerminals[] = {
    {"xterm", true},
    {"uxterm", true},
    {"urxvt", true},
    {"rxvt", true},
    {"aterm", true},
    {"eterm", true},
    {"gnome-terminal", false},
    {"gnome-terminal-server", false},
    {"kgx", false},
    {"org.gnome.console", false},
    {"org.gnome.ptyxis", false},
    {"konsole", false},
    {"yakuake", false},
    {"kitty", false},
    {"alacritty", false},
    {"xfce4-terminal", false},
    {"mate-terminal", false},
    {"lxterminal", false},
    {"qterminal", false},
    {"terminator", false},
    {"tilix", false},
    {"terminology", false},
    {"guake", false},
    {"tilda", false},
    {"sakura", false},
    {"termite", false},
    {"st-256color", false},
    {"foot", false},
    {"org.wezfurlong.wezterm", false},
    {"deepin-terminal", false},
    {"roxterm", false},
    {"io.elementary.terminal", false},
};

}  // namespace

const QString ClipboardPasteClient::kNotificationTitle = QStringLiteral("Ondral can't paste on this display");
const QString ClipboardPasteClient::kNotificationBody = QStringLiteral(
    "Copied text to clipboard: paste it yourself. Pasting for you needs an X11 session with the XTEST extension.");
const QString ClipboardPasteClient::kNotPastedTitle = QStringLiteral("Ondral couldn't paste the text");
const QString ClipboardPasteClient::kNotPastedBody =
    QStringLiteral("Copied text to clipboard but the application in front didn't take it. Paste it by hand.");
const QString ClipboardPasteClient::kNotPastedClipboardChangedBody = QStringLiteral(
    "The application in front didn't take the text, and the clipboard holds something copied since. Type it in "
    "by hand.");
const QString ClipboardPasteClient::kClipboardTakenBody = QStringLiteral(
    "Another program took the clipboard each time the text was put on it, so the paste key was not pressed. Type "
    "it in by hand.");
const QString ClipboardPasteClient::kQuitNotPastedTitle = QStringLiteral("Your dictation was not pasted");

namespace {

// The text in full, so that nothing copied later can take it away.
QString withWhatWasSaid(const QString& body, const QString& text)
{
    return body + QStringLiteral(" What you said: “%1”").arg(text);
}

const QString kNotWaitedFor = QStringLiteral("Ondral quits and does not wait for the clipboard's owner");

}  // namespace

QString ClipboardPasteClient::quitNotPastedBody(const QString& text)
{
    return withWhatWasSaid(QStringLiteral("Ondral quit before it could paste the text."), text);
}

PasteServices PasteServices::system()
{
    return {platform::Pasteboard::general(),  platform::KeyEventPoster::system(),
            platform::Accessibility::system(), platform::UserNotificationCenter::current(),
            platform::Scheduler::main(),       platform::X11Workspace::standard(),
            platform::HotKeyService::system(), [] { return platform::PopupGrabs::application().holdsKeyboard(); }};
}

PasteChord PasteChord::forWindowClass(const std::optional<QString>& windowClass)
{
    if (windowClass) {
        for (const Terminal& terminal : kTerminals) {
            if (windowClass->compare(QLatin1String(terminal.windowClass), Qt::CaseInsensitive) != 0)
                continue;
            if (terminal.xtermKind)
                return {platform::pasteKeys::xterm.key, platform::pasteKeys::xterm.modifiers, true};
            return {platform::pasteKeys::terminal.key, platform::pasteKeys::terminal.modifiers, false};
        }
    }
    return {};
}

ClipboardPasteClient::ClipboardPasteClient(AppSettings& settings) : ClipboardPasteClient(settings, PasteServices::system())
{
}

ClipboardPasteClient::ClipboardPasteClient(AppSettings& settings, PasteServices services)
    : settings_(settings), services_(services),
      keyboard_(services.keys, services.hotKeys, services.scheduler, services.menuOpen)
{
}

ClipboardPasteClient::~ClipboardPasteClient()
{
    *alive_ = false;
    if (quit_ && !quit_->future().isFinished())
        quit_->finish();
    if (quitTimeUp_)
        quitTimeUp_->cancel();
    cancelUnfinished(clipboardRead_);
    for (const platform::ScheduledTaskHandle& step : steps_)
        step->cancel();
}

void ClipboardPasteClient::paste(const QString& text)
{
    queue_.push_back(text);
    if (!inTurn_)
        startNext();
}

QFuture<void> ClipboardPasteClient::finishBeforeQuit(std::chrono::milliseconds within)
{
    if (!quit_) {
        quit_ = std::make_shared<QPromise<void>>();
        quit_->start();
        // A turn under way stops waiting for keys at its next look.
        keyboard_.hurry();
        if (inTurn_) {
            quitTimeUp_ = services_.scheduler.after(within, [this, alive = alive_] {
                if (*alive)
                    quitTimeUp();
            });
            cutReadShort();
        } else {
            finishQuit();
        }
    }
    return quit_->future();
}

void ClipboardPasteClient::finishQuit()
{
    if (quitTimeUp_)
        quitTimeUp_->cancel();
    if (lastNotice_.isFinished())
        return quit_->finish();
    // What was told last still has to reach the notification server.
    auto* told = new QFutureWatcher<void>();
    QObject::connect(told, &QFutureWatcherBase::finished, told, [told, quit = quit_] {
        quit->finish();
        told->deleteLater();
    });
    told->setFuture(lastNotice_);
}

void ClipboardPasteClient::quitTimeUp()
{
    if (!inTurn_)
        return;  // only what was told is still on its way
    // Were the window to ask for the text now, the clipboard would go with Ondral before it got it.
    if (!handedOver_) {
        backup_.reset();
        tellQuitNotPasted(pastedText_);
    }
    for (const QString& text : std::exchange(queue_, {}))
        tellQuitNotPasted(text);
    endTurn();
}

void ClipboardPasteClient::startNext()
{
    inTurn_ = true;
    keyPressed_ = handedOver_ = waitedShortest_ = pressedAgain_ = textPutBack_ = false;
    pastedText_ = queue_.front();
    queue_.pop_front();
    // While a restore is owed the clipboard holds our own text: keep the user's.
    if (!settings_.restoreClipboardAfterPaste() || backup_)
        return putTextOnClipboard();
    readClipboard([this](const std::optional<platform::PasteboardCopy>& copy, const QString& whyNot) {
        // Without a copy nothing is put back: restoring an empty one would only take the text away.
        if (!copy) {
            log(LogLevel::Warning,
                QStringLiteral("The clipboard could not be backed up (%1); it is not restored after the paste").arg(whyNot));
        } else if (!copy->missing.isEmpty()) {
            log(LogLevel::Warning, QStringLiteral("The clipboard was backed up without %1; the rest is restored "
                                                  "after the paste")
                                       .arg(copy->describeMissing()));
        }
        backup_ = Backup{copy ? copy->contents : platform::PasteboardContents{}};
        putTextOnClipboard();
    });
}

void ClipboardPasteClient::putTextOnClipboard()
{
    services_.pasteboard.setContents(platform::PasteboardContents::fromString(pastedText_), handOverWatch());
    schedule(kKeyPressDelay, &ClipboardPasteClient::performPaste);
}

void ClipboardPasteClient::performPaste()
{
    if (!services_.accessibility.isProcessTrusted()) {
        log(LogLevel::Warning,
            QStringLiteral("Paste key not posted: no X11 display with XTEST; the text stays on the clipboard"));
        backup_.reset();
        tellNotPasted(kNotificationTitle, kNotificationBody);
        return endTurn();
    }
    pressPasteKeyWhenLetGo();
}

void ClipboardPasteClient::pressPasteKeyWhenLetGo()
{
    keyboard_.whenLetGo([this] { pressPasteKey(); });
}

void ClipboardPasteClient::pressPasteKey()
{
    // What another application copied while the chord waited would be pasted in its place.
    if (services_.pasteboard.holdsOwnText(pastedText_))
        return postPasteKey();
    if (!textPutBack_)
        return clipboardTakenBeforeKey();
    log(LogLevel::Warning, QStringLiteral("The clipboard was taken again after the text was put back on it; the paste "
                                          "key is not pressed, and a notification shows the text"));
    backup_.reset();
    tellNotPasted(kNotPastedTitle, kClipboardTakenBody);
    endTurn();
}

void ClipboardPasteClient::clipboardTakenBeforeKey()
{
    readClipboard([this](const std::optional<platform::PasteboardCopy>& copy, const QString& whyNot) {
        if (copy && copy->contents.string() == pastedText_) {
            log(LogLevel::Info, QStringLiteral("The clipboard was taken over with the same text before the paste key "
                                               "went out; the key goes out"));
            return keyboard_.whenLetGo([this] { postPasteKey(); });
        }
        if (copy) {
            log(LogLevel::Info, QStringLiteral("Something was copied while the text waited to be pasted; the text is "
                                               "put back on the clipboard for the paste key, and what was copied "
                                               "after the paste"));
            if (!copy->missing.isEmpty())
                log(LogLevel::Warning, QStringLiteral("What was copied is put back without %1").arg(copy->describeMissing()));
        } else {
            log(LogLevel::Warning, QStringLiteral("The clipboard changed while the text waited to be pasted but could "
                                                  "not be read (%1); the text is put back on it for the paste key, "
                                                  "and nothing after the paste")
                                       .arg(whyNot));
        }
        // Newer than the clipboard from before the dictation, which is not put back over it.
        const platform::PasteboardContents copied = copy ? copy->contents : platform::PasteboardContents{};
        backup_ = Backup{copied, !copied.isEmpty()};
        textPutBack_ = true;
        // A request for the text before the key goes out again is no paste.
        keyPressed_ = false;
        putTextOnClipboard();
    });
}

void ClipboardPasteClient::postPasteKey()
{
    const PasteChord chord = PasteChord::forWindowClass(services_.workspace.frontmostApplicationIdentifier());
    if (chord.pastesPrimarySelection) {
        services_.pasteboard.setPrimarySelection(pastedText_, handOverWatch());
    }
    // Quitting, Ondral cannot wait for its shortcut to be let go: its grab
    // would take the chord.
    if (quit_ && services_.hotKeys.isHotKeyHeld()) {
        log(LogLevel::Info,
            QStringLiteral("Ondral quits: its shortcuts are suspended so that the paste key gets through"));
        services_.hotKeys.setSuspended(true);
    }
    if (!keyboard_.post(chord.key, chord.modifiers)) {
        // Nothing was pasted: restoring would take away the only copy the user can paste.
        log(LogLevel::Error, QStringLiteral("Paste key could not be posted; the text stays on the clipboard"));
        backup_.reset();
        if (quit_)
            tellQuitNotPasted(pastedText_);
        return endTurn();
    }
    keyPressed_ = true;
    handedOver_ = waitedShortest_ = textPutBack_ = false;
    schedule(kRestoreDelay, &ClipboardPasteClient::shortestWaitPassed);
    schedule(kHandOverTimeout, &ClipboardPasteClient::giveUp);
}

platform::Pasteboard::HandedOver ClipboardPasteClient::handOverWatch()
{
    return [this, alive = alive_, turn = turn_] {
        if (*alive)
            handedOver(turn);
    };
}

// Requests before the key press (a clipboard manager's copy) do not count.
void ClipboardPasteClient::handedOver(quint64 turn)
{
    if (turn != turn_ || !keyPressed_)
        return;
    handedOver_ = true;
    keyboard_.stopWatching();
    if (waitedShortest_)
        endTurn();
}

void ClipboardPasteClient::shortestWaitPassed()
{
    waitedShortest_ = true;
    if (handedOver_)
        endTurn();
}

void ClipboardPasteClient::giveUp()
{
    keyboard_.stopWatching();
    const bool onClipboard = services_.pasteboard.holdsOwnText(pastedText_);
    // Once the keys are let go the chord goes out again, once: a text is
    // never pasted twice, as the window did not ask for it in all that time.
    if (keyboard_.keysHeldAtPost() && !pressedAgain_ && !quit_ && onClipboard) {
        pressedAgain_ = true;
        log(LogLevel::Info, QStringLiteral("The text was not asked for after the paste key, which went out while keys "
                                           "were held; it is pressed again once they are let go"));
        return pressPasteKeyWhenLetGo();
    }
    if (!onClipboard && !quit_)
        return giveUpAfterClipboardChanged();
    // Restoring now could paste the user's previous clipboard wherever the
    // application asks late; and the dictation would be lost. The text stays,
    // for the user to paste by hand, also over a copy kept aside while it waited.
    if (backup_ && backup_->copiedMeanwhile)
        log(LogLevel::Info, QStringLiteral("What was copied while the text waited is not put back: the text stays"));
    backup_.reset();
    log(LogLevel::Warning, QStringLiteral("The text was not asked for after the paste key; it stays on the clipboard"));
    tellNotPasted(kNotPastedTitle, kNotPastedBody);
    endTurn();
}

void ClipboardPasteClient::giveUpAfterClipboardChanged()
{
    // Nothing older is put back over what the clipboard holds now.
    backup_.reset();
    readClipboard([this](const std::optional<platform::PasteboardCopy>& copy, const QString&) {
        if (copy && copy->contents.string() == pastedText_) {
            log(LogLevel::Info, QStringLiteral("The text was not asked for after the paste key; a clipboard manager "
                                               "took it over, and most likely handed it to the window"));
        } else {
            log(LogLevel::Warning, QStringLiteral("The text was not asked for after the paste key, and the clipboard "
                                                  "changed meanwhile; a notification shows the text"));
            tellNotPasted(kNotPastedTitle, kNotPastedClipboardChangedBody);
        }
        endTurn();
    });
}

void ClipboardPasteClient::endTurn()
{
    for (const platform::ScheduledTaskHandle& step : steps_)
        step->cancel();
    steps_.clear();
    keyboard_.stop();
    ++turn_;
    inTurn_ = false;
    if (!queue_.empty())
        return startNext();
    restoreClipboard();
    if (quit_)
        finishQuit();
}

void ClipboardPasteClient::restoreClipboard()
{
    const std::optional<Backup> backup = std::exchange(backup_, std::nullopt);
    // An empty clipboard is not put back: the dictated text stays.
    if (!backup || backup->contents.isEmpty() || !(backup->copiedMeanwhile || settings_.restoreClipboardAfterPaste()))
        return;
    if (!services_.pasteboard.holdsOwnText(pastedText_)) {
        log(LogLevel::Info, QStringLiteral("Clipboard changed since the paste; the previous clipboard is not restored"));
        return;
    }
    services_.pasteboard.setContents(backup->contents);
}

void ClipboardPasteClient::schedule(std::chrono::milliseconds delay, void (ClipboardPasteClient::*step)())
{
    steps_.push_back(services_.scheduler.after(delay, [this, alive = alive_, step] {
        if (*alive)
            (this->*step)();
    }));
}

void ClipboardPasteClient::readClipboard(AfterRead then)
{
    if (quit_)
        return then(std::nullopt, kNotWaitedFor);
    // Another application may take its time to hand its clipboard over.
    afterRead_ = std::move(then);
    clipboardRead_ = services_.pasteboard.readContents();
    clipboardRead_.then(QtFuture::Launch::Sync, [this, alive = alive_](const QFuture<platform::PasteboardCopy>& read) {
        // Nothing is owed once the read was cut short.
        if (!*alive || !afterRead_)
            return;
        std::optional<platform::PasteboardCopy> copy;
        QString whyNot;
        try {
            copy = read.result();
        } catch (const std::exception& error) {
            whyNot = QString::fromUtf8(error.what());
        }
        std::exchange(afterRead_, {})(copy, whyNot);
    });
}

void ClipboardPasteClient::cutReadShort()
{
    if (!afterRead_)
        return;
    // A cancelled read runs no continuation: what follows it runs here.
    cancelUnfinished(clipboardRead_);
    std::exchange(afterRead_, {})(std::nullopt, kNotWaitedFor);
}

void ClipboardPasteClient::notify(const QString& title, const QString& body)
{
    // Failures are logged by the notification centre; nothing else is to be done.
    lastNotice_ = services_.notifications.add({newUuidString(), title, body});
}

void ClipboardPasteClient::tellNotPasted(const QString& title, const QString& body)
{
    if (quit_)
        return tellQuitNotPasted(pastedText_);
    notify(title, withWhatWasSaid(body, pastedText_));
}

void ClipboardPasteClient::tellQuitNotPasted(const QString& text)
{
    log(LogLevel::Warning, QStringLiteral("Ondral quits before the text could be pasted; a notification shows it"));
    notify(kQuitNotPastedTitle, quitNotPastedBody(text));
}

}  // namespace ondral
