#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace ondral::platform {

class XcbConnection;

// Asks the owner of the X clipboard (the CLIPBOARD selection) for its data,
// as any requestor of the selection protocol does, over a connection of its
// own: a slow owner holds up only the thread that reads. Every call blocks
// until the owner has answered; use it on a worker thread, one thread at a
// time.
//
// The owner must list its targets within the answer timeout, or the read
// fails with PasteboardReadError::NoAnswer. From then on the data of every
// target it is asked for, together, gets the data timeout: a target it has
// not given in full by then is not waited for, and one asked for later not
// asked. A read fails with PasteboardReadError::NoAnswer as soon as `stopped`
// returns true. A display that cannot be reached, or a connection that
// breaks, fails it with PasteboardReadError::Unreachable.
class X11SelectionReader {
public:
    // The bytes of a target, or why the owner did not give them.
    using Data = std::variant<QByteArray, PasteboardCopy::Reason>;

    X11SelectionReader(const QByteArray& displayName, std::chrono::milliseconds answerTimeout,
                       std::chrono::milliseconds dataTimeout, std::function<bool()> stopped);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // The names of the targets the owner offers, in its order; empty when
    // nothing owns the clipboard or the owner refuses to list them. The data
    // timeout starts once they are listed.
    QStringList targets();
    // The owner's data in the form `target` (one of targets()), however
    // large, if it gives it before the data timeout ends.
    Data read(const QString& target);

private:
    using Clock = std::chrono::steady_clock;

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;  // none: the property does not exist
        QByteArray data;
    };

    Data read(xcb_atom_t target, Clock::time_point deadline);
    // Reads our property and deletes it (which asks an owner sending
    // increments for the next one).
    Property takeProperty();
    // Waits for the next event that `wanted` accepts; false once `deadline`
    // has passed without it. Throws when the read is stopped or the
    // connection breaks.
    bool awaitEvent(Clock::time_point deadline, const std::function<bool(const xcb_generic_event_t&)>& wanted);

    std::unique_ptr<XcbConnection> display_;
    xcb_connection_t* connection_ = nullptr;  // display_'s
    std::chrono::milliseconds answerTimeout_;
    std::chrono::milliseconds dataTimeout_;
    // Set once the targets are listed.
    Clock::time_point dataDeadline_;
    std::function<bool()> stopped_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t targetsAtom_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    // The atoms of the targets listed, by name.
    QHash<QString, xcb_atom_t> targetAtoms_;
};

}  // namespace ondral::platform
