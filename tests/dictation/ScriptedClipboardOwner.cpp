/*
 * Plays a clipboard owner on its own X connection and thread. It answers selection requests the
 * way each Format scripts it, and records the targets it was asked for. The constructor takes
 * CLIPBOARD for a hidden window and then starts serve. serve drains events, sends answers whose
 * time has come and sleeps in poll until the next is due. Answers given later are queued in due_.
 * Incremental transfers live in transfers_ and move one part forward each time the requestor
 * deletes the property. asked_ is the only state the test thread reads, under mutex_.
 */
#include "dictation/ScriptedClipboardOwner.h"

#include "support/XcbAtom.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace ondral::test {

namespace {

// How often the thread looks whether it is to stop.
constexpr std::chrono::milliseconds kStopCheck{20};

}  // namespace

// connection_ must be set up before window_, which takes an id from it; the header declares them
// in this order.
ScriptedClipboardOwner::ScriptedClipboardOwner(std::vector<Format> formats)
    : formats_(std::move(formats)), connection_(xcb_connect(nullptr, nullptr)), window_(xcb_generate_id(connection_))
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // A 1x1 input-only window that is never mapped; it only serves as the selection owner and
    // event target.
    xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard_ = atom(connection_, "CLIPBOARD");
    targets_ = atom(connection_, "TARGETS");
    incr_ = atom(connection_, "INCR");
    // atoms_ runs parallel to formats_, so an atom's position in atoms_ indexes its format.
    for (const Format& format : formats_)
        atoms_.push_back(atom(connection_, format.target.constData()));
    xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
    // The server owns it to us before anyone can ask.
    std::free(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
    // The thread starts last, once every member it reads exists.
    thread_ = std::thread([this] { serve(); });
}

ScriptedClipboardOwner::~ScriptedClipboardOwner()
{
    // The connection must stay open until the thread has joined, since serve uses it to the end.
    stopping_ = true;
    thread_.join();
    xcb_disconnect(connection_);
}

QStringList ScriptedClipboardOwner::asked() const
{
    // The serving thread appends to asked_, so it is copied under the lock.
    const std::lock_guard lock(mutex_);
    return asked_;
}

void ScriptedClipboardOwner::serve()
{
    const int descriptor = xcb_get_file_descriptor(connection_);
    while (!stopping_ && !xcb_connection_has_error(connection_)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // Masking off the top bit makes events delivered through SendEvent count the same as
            // ones the server generated.
            const auto type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                request(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            else if (type == XCB_PROPERTY_NOTIFY)
                propertyDeleted(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
            // Anything else is the clipboard taken, or an error of a write
            // to a requestor that has gone: nothing to do.
            std::free(event);
        }
        const Clock::time_point now = Clock::now();
        // stable_partition keeps pending entries in front and moves entries due now to the tail,
        // each group in queued order, so answers go out in the order they were queued.
        const auto due = std::stable_partition(due_.begin(), due_.end(), [&](const Due& d) { return d.at > now; });
        std::for_each(due, due_.end(), [&](const Due& d) { send(d); });
        due_.erase(due, due_.end());
        // Flushing before sleeping makes sure the answers just sent reach the server.
        xcb_flush(connection_);

        // The wait is at most 20 ms, or less if an entry falls due sooner. Rounding up avoids
        // waking just short of it: due in 3.2 ms waits 4 ms.
        std::chrono::milliseconds wait = kStopCheck;
        for (const Due& d : due_)
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(d.at - now));
        // poll returns on incoming data or at the timeout; either way the loop checks again.
        pollfd readable{descriptor, POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(wait.count()));
    }
}

void ScriptedClipboardOwner::request(const xcb_selection_request_event_t& request)
{
    xcb_selection_notify_event_t notice{};
    notice.response_type = XCB_SELECTION_NOTIFY;
    notice.time = request.time;
    notice.requestor = request.requestor;
    notice.selection = request.selection;
    notice.target = request.target;
    // Requestors of old name no property: the target stands for it.
    notice.property = request.property == XCB_ATOM_NONE ? request.target : request.property;

    const auto found = std::find(atoms_.begin(), atoms_.end(), request.target);
    // index is only meaningful when found is not atoms_.end().
    const std::size_t index = static_cast<std::size_t>(found - atoms_.begin());
    {
        const std::lock_guard lock(mutex_);
        // Recorded before answering, so even refused and never-answered requests appear in
        // asked().
        asked_.append(request.target == targets_ ? QStringLiteral("TARGETS")
                      : found != atoms_.end()    ? QString::fromLatin1(formats_[index].target)
                                                 : QStringLiteral("another target"));
    }
    if (request.target == targets_) {
        // The TARGETS answer lists TARGETS itself first, then each format atom in construction
        // order, as 32-bit ATOM values.
        std::vector<xcb_atom_t> list{targets_};
        list.insert(list.end(), atoms_.begin(), atoms_.end());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, notice.requestor, notice.property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(list.size()), list.data());
        return notify(notice);
    }
    if (found == atoms_.end() || formats_[index].answer == Format::Answer::Refused) {
        // A notice naming no property tells the requestor that the target is refused.
        notice.property = XCB_ATOM_NONE;
        return notify(notice);
    }
    const Format& format = formats_[index];
    switch (format.answer) {
    case Format::Answer::After:
        // increment -1 marks the whole data; send writes it and then sends this notice. atOnce has
        // delay 0, so it goes out on the loop's next pass.
        due_.push_back({Clock::now() + format.delay, notice.requestor, notice.property, index, notice, -1});
        break;
    case Format::Answer::InIncrements: {
        // The requestor's deletions of the property ask for each next part.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, notice.requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = static_cast<uint32_t>(format.data.size());
        // The INCR property holds the total byte count as one 32-bit value. The notice goes out
        // now, and the parts follow only as the requestor deletes the property.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, notice.requestor, notice.property, incr_, 32, 1, &size);
        transfers_.push_back({notice.requestor, notice.property, index, 0});
        notify(notice);
        break;
    }
    // Never stays silent, so the requestor waits forever.
    case Format::Answer::Never:
    // Refused has already been answered above; this case only completes the switch.
    case Format::Answer::Refused:
        break;
    }
}

void ScriptedClipboardOwner::propertyDeleted(const xcb_property_notify_event_t& notify)
{
    // Only deletions move a transfer forward; new values written to the property are ignored.
    if (notify.state != XCB_PROPERTY_DELETE)
        return;
    const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
        return t.requestor == notify.window && t.property == notify.atom;
    });
    if (transfer == transfers_.end())
        return;
    const Format& format = formats_[transfer->format];
    // Each part waits the format's delay after its deletion. For 3 increments, parts 0 to 2 carry
    // data and part 3 is the empty one.
    due_.push_back({Clock::now() + format.delay, transfer->requestor, transfer->property, transfer->format, {},
                    transfer->next});
    // The empty part after the last one ends the transfer.
    if (transfer->next++ == format.increments)
        transfers_.erase(transfer);
}

void ScriptedClipboardOwner::send(const Due& due)
{
    const Format& format = formats_[due.format];
    // -1 sends the whole data, and any other number sends that one part.
    const QByteArray data = due.increment < 0 ? format.data : part(format, due.increment);
    // The property's type is the target's own atom, in 8-bit units.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, due.requestor, due.property, atoms_[due.format], 8,
                        static_cast<uint32_t>(data.size()), data.constData());
    // Parts of an INCR transfer need no notice, since the requestor is watching the property.
    if (due.increment < 0)
        notify(due.notice);
}

void ScriptedClipboardOwner::notify(const xcb_selection_notify_event_t& notice)
{
    // Sent to the requestor's window with no event mask and propagation off.
    xcb_send_event(connection_, 0, notice.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notice));
    xcb_flush(connection_);
}

QByteArray ScriptedClipboardOwner::part(const Format& format, int index) const
{
    // The part size is rounded up so the parts cover all the data. For 10 bytes in 3 parts the
    // size is 4: bytes 0-3, 4-7 and 8-9, and part 3 starts past the end and comes back empty.
    const qsizetype size = (format.data.size() + format.increments - 1) / format.increments;
    return format.data.mid(index * size, size);
}

}  // namespace ondral::test
