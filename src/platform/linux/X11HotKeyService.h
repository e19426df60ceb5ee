#pragma once

#include "platform/HotKeyService.h"
#include "platform/linux/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
union _XEvent;

namespace ondral::platform {

class X11Keymap;

// Global hot keys on X11: a passive key grab on the root window for each
// combination, also with every combination of the lock modifiers on (Caps
// Lock, Num Lock, Scroll Lock, wherever the map puts them). The service reads
// its own X connection on the main thread, so it works whatever Qt platform
// plugin runs and its key events never pass through Qt.
//
// Command is Super (Mod4), option Alt (Mod1), control Control, shift Shift.
// A key is the one that gives its keysym in the active layout group (in the
// first group that has it when the active one does not, so a Latin letter
// keeps its key under a Cyrillic layout); every grab is taken again when the
// keyboard map, the modifier map or the active group changes. The server is
// asked for detectable auto-repeat, so a held key sends presses without
// releases in between, and only the first press of a held key counts.
//
// While a menu of this process holds the keyboard, no grab of another client
// sees a key press, ours included: the press reaches the menu through Qt's
// connection. A combination registered here is taken from there: the menu
// closes, and the keyboard is this service's until its key is let go, and
// the key of any other combination pressed meanwhile, as after a press with
// the menu closed.
//
// A key grab ends with the key that started it, and the release of another
// combination's key pressed meanwhile then goes to the window in front. So
// while any combination is held, the keyboard's state is looked at now and
// then, and a key found up is released as if its release had come: a missed
// release never leaves a combination held, nor the keyboard taken.
//
// A combination unregistered while held stays held until its key is let go,
// though no event of it is reported any more: its grab still takes the
// keyboard until then, and a registration of the same combination made
// meanwhile starts at the next real press, not at an auto-repeat.
class X11HotKeyService final : public QObject, public HotKeyService, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11HotKeyService(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11HotKeyService() override;

    RegisterResult registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::uint32_t hotKeyId) override;
    Status unregisterHotKey(HotKeyRef hotKey) override;

    // Opens the connection if needed.
    bool isAvailable() override;
    bool isHotKeyHeld() const override { return !held_.empty(); }

    // How often the keys of the combinations held are looked at.
    static constexpr std::chrono::milliseconds kReleaseWatchInterval{50};

protected:
    Status prepareEventHandling() override;
    void applySuspension(bool suspended) override;

private:
    struct Grab {
        HotKeyRef ref;
        std::uint32_t hotKeyId;
        std::uint16_t keyCode;  // the key model's virtual key code
        unsigned int mask;      // the modifiers that must be held
        int keycode = 0;        // the X key code grabbed; 0 while not grabbed
    };

    bool ensureConnection();
    // Grabs the key with every lock variant; the X error of a refusal
    // (BadAccess: another client holds one of them), after giving back what was taken.
    Status grab(int keycode, unsigned int mask);
    void ungrab(Grab& grab);
    // Reads the keyboard map again and grabs every combination where it is now.
    void regrabAll();
    void scheduleRegrab();
    void releaseHeldKeys();
    void readEvents();
    void scheduleRead();
    void handleEvent(_XEvent& event);
    // The combination grabbed on this X key code with these modifiers held, if any.
    const Grab* grabOf(int keycode, unsigned int state) const;
    // A key pressed or let go, by X key code and the modifiers held; whether
    // it was one of the combinations.
    bool keyPressed(int keycode, unsigned int state);
    bool keyReleased(int keycode);
    // Key events of Qt's connection: those a menu of this process takes.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // A combination pressed while a menu held the keyboard.
    bool takeFromMenu(int keycode, unsigned int state);
    // Once no combination is held: the keyboard taken for one is let go,
    // and the keys are no longer watched.
    void heldKeysChanged();
    // Releases the combinations whose key is no longer down: their release
    // went to another client.
    void watchHeldKeys();

    QByteArray displayName_;
    std::unique_ptr<X11Connection> connection_;
    QSocketNotifier* notifier_ = nullptr;
    int xkbEventType_ = -1;
    // The lock modifiers each combination is grabbed with, from the
    // modifier map as it was at the last (re)grab.
    std::vector<unsigned int> lockVariants_;
    std::vector<Grab> grabs_;
    struct Held {
        // None once the registration is gone: the press's grab lasts until
        // the key is let go, and its repeats and its release reach no one.
        std::optional<std::uint32_t> hotKeyId;
        std::uint64_t press;  // which press this is, counted over all keys
    };
    std::map<int, Held> held_;  // X key code -> a press not yet released
    std::uint64_t presses_ = 0;
    HotKeyRef nextRef_ = 1;
    bool regrabScheduled_ = false;
    // The keyboard, taken for a combination pressed in a menu, until none is held.
    bool keyboardTaken_ = false;
    QTimer releaseWatch_;
};

}  // namespace ondral::platform
