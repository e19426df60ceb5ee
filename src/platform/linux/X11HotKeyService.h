#pragma once

#include "platform/HotKeyService.h"
#include "platform/linux/X11Connection.h"

#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
union _XEvent;

namespace ondral::platform {

// Global hot keys on X11: a passive key grab on the root window for each
// combination, also with Caps Lock and Num Lock on. The service reads its own
// X connection on the main thread, so it works whatever Qt platform plugin
// runs and its key events never pass through Qt.
//
// Command is Super (Mod4), option Alt (Mod1), control Control, shift Shift;
// keys are found by their keysym in the current keyboard map. The server is
// asked for detectable auto-repeat, so a held key sends presses without
// releases in between, and only the first press of a held key counts.
class X11HotKeyService final : public QObject, public HotKeyService {
    Q_OBJECT
public:
    explicit X11HotKeyService(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11HotKeyService() override;

    RegisterResult registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::uint32_t hotKeyId) override;
    Status unregisterHotKey(HotKeyRef hotKey) override;

    // Opens the connection if needed.
    bool isAvailable() override;

protected:
    Status prepareEventHandling() override;

private:
    struct Grab {
        HotKeyRef ref;
        std::uint32_t hotKeyId;
        int keycode;
        unsigned int mask;
    };

    bool ensureConnection();
    void ungrab(const Grab& grab);
    void readEvents();
    void scheduleRead();
    void handleEvent(_XEvent& event);

    QByteArray displayName_;
    std::unique_ptr<X11Connection> connection_;
    QSocketNotifier* notifier_ = nullptr;
    // The lock modifiers each combination is grabbed with, from the keyboard
    // map as it was when the connection opened.
    std::vector<unsigned int> lockVariants_;
    std::vector<Grab> grabs_;
    std::map<int, std::uint32_t> held_;  // X key code -> hot-key id of a press not yet released
    HotKeyRef nextRef_ = 1;
};

}  // namespace ondral::platform
