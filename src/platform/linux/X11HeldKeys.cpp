/*
 * Reads which keys are held. XQueryKeymap gives the core keyboard. With XInput, each extension
 * keyboard device is opened and its key state queried. That state is added to the xtest or the
 * others set, depending on whether the server marks the device as the XTEST device.
 */
#include "platform/linux/X11HeldKeys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <memory>

namespace ondral::platform {

namespace {

std::bitset<256> keysOf(const char* keymap)
{
    std::bitset<256> keys;
    for (std::size_t code = 0; code < keys.size(); ++code)
        keys[code] = (keymap[code / 8] >> (code % 8)) & 1;
    return keys;
}

std::bitset<256> heldOn(Display* display, XDevice* device)
{
    std::unique_ptr<XDeviceState, decltype(&XFreeDeviceState)> state(XQueryDeviceState(display, device),
                                                                     &XFreeDeviceState);
    if (!state)
        return {};
    const XInputClass* inputClass = state->data;
    for (int i = 0; i < state->num_classes; ++i) {
        if (inputClass->c_class == KeyClass)
            return keysOf(reinterpret_cast<const XKeyState*>(inputClass)->keys);
        // Input classes follow one another in memory, each `length` bytes long, so the next one is
        // found by a byte offset.
        inputClass = reinterpret_cast<const XInputClass*>(reinterpret_cast<const char*>(inputClass) + inputClass->length);
    }
    return {};
}

// The server marks the devices that take XTEST's events with this property.
bool isXTestDevice(Display* display, XDevice* device)
{
    // With only_if_exists True the atom is not created; None means no device can carry the
    // property.
    const Atom property = XInternAtom(display, "XTEST Device", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // Only the first 32-bit unit of the property is asked for, and the property is not deleted.
    if (XGetDeviceProperty(display, device, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &left,
                           &data) != Success)
        return false;
    const bool marked = type != None && items > 0 && data && data[0] != 0;
    if (data)
        XFree(data);
    return marked;
}

}  // namespace

X11HeldKeys X11HeldKeys::query(Display* display)
{
    X11HeldKeys held;
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    held.core = keysOf(keymap);

    int opcode = 0, event = 0, error = 0, count = 0;
    XDeviceInfo* devices = XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
                               ? XListInputDevices(display, &count)
                               : nullptr;
    if (!devices) {
        held.others = held.core;
        held.xtest.set();
        return held;
    }
    for (int i = 0; i < count; ++i) {
        if (devices[i].use != IsXExtensionKeyboard)
            continue;
        XDevice* device = XOpenDevice(display, devices[i].id);
        if (!device)
            continue;
        (isXTestDevice(display, device) ? held.xtest : held.others) |= heldOn(display, device);
        XCloseDevice(display, device);
    }
    XFreeDeviceList(devices);
    return held;
}

}  // namespace ondral::platform
