/*
 * Reads the CLIPBOARD selection over its own XCB connection with the ICCCM conversion protocol,
 * blocking the caller until an answer comes, a deadline passes or the stop callback fires. targets
 * asks the owner for its TARGETS list, records each name's atom and starts the data deadline;
 * read(target) then converts to one of those names, so targets must come first and a name it did
 * not list is refused without a request. Each conversion has the owner write into a property of a
 * private input-only window, waits for SelectionNotify, then reads and deletes that property,
 * following INCR increments for large data. Failures come back as a PasteboardCopy::Reason, or as
 * PasteboardReadError when the connection breaks or the read is stopped.
 */
#include "platform/linux/X11SelectionReader.h"

#include "platform/Pasteboard.h"
#include "platform/linux/XcbConnection.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ondral::platform {

namespace {

// How often a wait looks whether the read was stopped.
constexpr std::chrono::milliseconds kStopCheck{50};

}  // namespace

X11SelectionReader::X11SelectionReader(const QByteArray& displayName, std::chrono::milliseconds answerTimeout,
                                       std::chrono::milliseconds dataTimeout, std::function<bool()> stopped)
    : display_(XcbConnection::open(displayName)),
      answerTimeout_(answerTimeout),
      dataTimeout_(dataTimeout),
      stopped_(std::move(stopped))
{
    // Without a connection nothing can be read, so construction fails with Unreachable.
    if (!display_)
        throw PasteboardReadError(PasteboardReadError::Kind::Unreachable);
    connection_ = display_->get();

    // The owner writes its answers to a property of this window; the window
    // hears of each change (increments of a large transfer).
    window_ = xcb_generate_id(connection_);
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1x1 input-only child of the root; it needs no mapping to own properties and receive their
    // change events.
    xcb_create_window(connection_, 0, window_, display_->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    // These atoms are interned once here and reused by every request.
    clipboard_ = internAtom(connection_, "CLIPBOARD");
    targetsAtom_ = internAtom(connection_, "TARGETS");
    incr_ = internAtom(connection_, "INCR");
    property_ = internAtom(connection_, "_ONDRAL_SELECTION");
}

// The window goes with the connection.
X11SelectionReader::~X11SelectionReader() = default;

QStringList X11SelectionReader::targets()
{
    // Without an owner no request is sent and the list is empty.
    if (selectionOwner(connection_, clipboard_) == XCB_WINDOW_NONE)
        return {};
    const Data answer = read(targetsAtom_, Clock::now() + answerTimeout_);
    // The data deadline starts once the targets answer is in, so all later reads of data share one
    // dataTimeout_ budget rather than each getting its own.
    dataDeadline_ = Clock::now() + dataTimeout_;
    const auto* list = std::get_if<QByteArray>(&answer);
    if (!list) {
        // An owner that refuses TARGETS gives an empty list; no answer in time becomes a NoAnswer
        // error.
        if (std::get<PasteboardCopy::Reason>(answer) == PasteboardCopy::Reason::Refused)
            return {};
        throw PasteboardReadError(PasteboardReadError::Kind::NoAnswer);
    }

    // The reply is an array of 32-bit atoms; trailing bytes that do not fill one are dropped, so
    // 10 bytes give 2 atoms.
    std::vector<xcb_atom_t> atoms(static_cast<std::size_t>(list->size()) / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), list->constData(), atoms.size() * sizeof(xcb_atom_t));
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    // Every name request goes out before any reply is awaited, so the names cost one round trip
    // rather than one per atom.
    for (const xcb_atom_t atom : atoms)
        cookies.push_back(xcb_get_atom_name(connection_, atom));
    QStringList names;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const auto reply = xcbReply(xcb_get_atom_name_reply(connection_, cookies[i], nullptr));
        if (!reply)
            continue;  // not an atom: nothing to ask for
        const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                 xcb_get_atom_name_name_length(reply.get()));
        // A name listed twice is recorded and returned once.
        if (!targetAtoms_.contains(name)) {
            targetAtoms_.insert(name, atoms[i]);
            names.append(name);
        }
    }
    return names;
}

X11SelectionReader::Data X11SelectionReader::read(const QString& target)
{
    const xcb_atom_t atom = targetAtoms_.value(target, XCB_ATOM_NONE);
    if (atom == XCB_ATOM_NONE)
        return PasteboardCopy::Reason::Refused;
    return read(atom, dataDeadline_);
}

X11SelectionReader::Data X11SelectionReader::read(xcb_atom_t target, Clock::time_point deadline)
{
    // The time is up. (A late answer to an earlier request could also be
    // taken for this one's.)
    if (Clock::now() >= deadline)
        return PasteboardCopy::Reason::NotAsked;
    // The owner is asked to convert into property_ on window_; the answer arrives as a
    // SelectionNotify event.
    xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    bool refused = false;
    const bool answered = awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
        // Masking 0x7f clears the bit set on events delivered by SendEvent, which is how owners
        // send SelectionNotify.
        if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        // Unmatched events are consumed by awaitEvent and not seen again.
        if (notify.requestor != window_ || notify.selection != clipboard_ || notify.target != target)
            return false;
        // A property of None is the owner's way of saying it could not convert.
        refused = notify.property == XCB_ATOM_NONE;
        return true;
    });
    if (!answered)
        return PasteboardCopy::Reason::NotSent;
    if (refused)
        return PasteboardCopy::Reason::Refused;

    Property answer = takeProperty();
    // Type None means the property was absent when read.
    if (answer.type == XCB_ATOM_NONE)
        return PasteboardCopy::Reason::Refused;
    // For INCR the property holds only a size bound; having deleted it in takeProperty tells the
    // owner to write the first increment.
    if (answer.type != incr_)
        return answer.data;

    // A large transfer: the owner writes it in increments, each once the
    // previous one was taken, and ends with an empty one.
    QByteArray data;
    for (;;) {
        // The whole transfer must finish before the same deadline as the request.
        const bool sent = awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return notify.window == window_ && notify.atom == property_ && notify.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!sent)
            return PasteboardCopy::Reason::CutOff;
        Property increment = takeProperty();
        if (increment.type == XCB_ATOM_NONE)
            continue;  // the notice of a value already taken
        if (increment.data.isEmpty())
            return data;
        data += increment.data;
    }
}

X11SelectionReader::Property X11SelectionReader::takeProperty()
{
    // Delete is 1, so reading removes the property, which the INCR protocol takes as the go-ahead
    // for the next piece. The length counts 4-byte units, so UINT32_MAX/4 asks for the whole value
    // in one reply.
    const auto reply = xcbReply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr));
    if (!reply) {
        // A null reply on a live connection means the request itself failed; it reads as an empty
        // Property of type None.
        if (xcb_connection_has_error(connection_))
            throw PasteboardReadError(PasteboardReadError::Kind::Unreachable);
        return {};
    }
    return {reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                    xcb_get_property_value_length(reply.get()))};
}

bool X11SelectionReader::awaitEvent(Clock::time_point deadline,
                                    const std::function<bool(const xcb_generic_event_t&)>& wanted)
{
    for (;;) {
        // Queued events are drained before any wait, since the socket may hold nothing while they
        // wait in XCB's queue.
        while (const auto event = xcbReply(xcb_poll_for_event(connection_))) {
            if (wanted(*event))
                return true;
        }
        if (xcb_connection_has_error(connection_))
            throw PasteboardReadError(PasteboardReadError::Kind::Unreachable);
        // Stop is checked once per pass, so it is noticed within about kStopCheck.
        if (stopped_ && stopped_())
            throw PasteboardReadError(PasteboardReadError::Kind::NoAnswer);
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        // Rounding up turns a 0.3 ms remainder into a 1 ms wait instead of a busy spin of 0 ms
        // waits; the cap keeps each wait at 50 ms or less so the stop check runs. The poll result
        // is ignored because the next pass polls for events anyway.
        const auto wait = std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kStopCheck);
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(wait.count()));
    }
}

}  // namespace ondral::platform
