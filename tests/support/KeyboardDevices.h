#pragma once

// Keys pressed on a keyboard device of the X server other than the XTEST one,
// and what each keyboard device holds down (link X11::X11, X11::Xtst and
// X11::Xi). The server's own keyboard ("Xvfb keyboard" under Xvfb) stands in
// for a physical one: its keys reach the server as a physical keyboard's do,
// not through the XTEST device that xdotool and Ondral press keys on.
#include <QString>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <set>

namespace ondral::test {

// A keyboard device of the X server, the server's own by default, on a
// connection of its own.
class DeviceKeyboard {
public:
    static constexpr const char* kServerKeyboard = "Xvfb keyboard";

    // On `display` (":<number>"), the test services' one when null.
    explicit DeviceKeyboard(const char* name = kServerKeyboard, const char* display = nullptr)
        : display_(XOpenDisplay(display))
    {
        if (!display_)
            return;
        int count = 0;
        XDeviceInfo* devices = XListInputDevices(display_, &count);
        for (int i = 0; i < count && !device_; ++i) {
            if (std::strcmp(devices[i].name, name) == 0)
                device_ = XOpenDevice(display_, devices[i].id);
        }
        if (devices)
            XFreeDeviceList(devices);
    }
    ~DeviceKeyboard()
    {
        // A test that ended early leaves the keyboard as it found it.
        for (const KeySym key : std::set(held_))
            letGo(key);
        if (device_)
            XCloseDevice(display_, device_);
        if (display_)
            XCloseDisplay(display_);
    }
    DeviceKeyboard(const DeviceKeyboard&) = delete;
    DeviceKeyboard& operator=(const DeviceKeyboard&) = delete;

    bool usable() const { return device_ != nullptr; }

    void hold(KeySym key)
    {
        send(key, true);
        held_.insert(key);
    }
    void letGo(KeySym key)
    {
        send(key, false);
        held_.erase(key);
    }

private:
    void send(KeySym key, bool down)
    {
        XTestFakeDeviceKeyEvent(display_, device_, XKeysymToKeycode(display_, key), down, nullptr, 0, CurrentTime);
        XSync(display_, False);
    }

    Display* display_;
    XDevice* device_ = nullptr;
    std::set<KeySym> held_;
};

// The keys each keyboard device of `display` holds down, one line for each
// that holds any: "Virtual core XTEST keyboard: Control_L".
inline QStringList keysHeldOnDevices(Display* display)
{
    QStringList lines;
    int count = 0;
    XDeviceInfo* devices = XListInputDevices(display, &count);
    for (int i = 0; i < count; ++i) {
        XDevice* device = devices[i].use == IsXExtensionKeyboard ? XOpenDevice(display, devices[i].id) : nullptr;
        if (!device)
            continue;
        QStringList keys;
        if (XDeviceState* state = XQueryDeviceState(display, device)) {
            const XInputClass* inputClass = state->data;
            for (int c = 0; c < state->num_classes; ++c) {
                if (inputClass->c_class == KeyClass) {
                    const auto* keyState = reinterpret_cast<const XKeyState*>(inputClass);
                    for (int code = 8; code < 256; ++code) {
                        if (!((keyState->keys[code / 8] >> (code % 8)) & 1))
                            continue;
                        const char* name = XKeysymToString(XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
                        keys << (name ? QString::fromLatin1(name) : QString::number(code));
                    }
                }
                inputClass = reinterpret_cast<const XInputClass*>(reinterpret_cast<const char*>(inputClass) +
                                                                   inputClass->length);
            }
            XFreeDeviceState(state);
        }
        XCloseDevice(display, device);
        if (!keys.isEmpty())
            lines << QString::fromLocal8Bit(devices[i].name) + QStringLiteral(": ") + keys.join(QLatin1Char(' '));
    }
    if (devices)
        XFreeDeviceList(devices);
    return lines;
}

}  // namespace ondral::test
