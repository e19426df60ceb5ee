#pragma once

// Another X client that owns the clipboard and answers each request for its
// data as the test scripts it: at once, late, never, with a refusal, or in
// slow increments. It lists its formats at once. It serves on a thread and a
// connection of its own, so the test's main loop is free meanwhile (link
// X11::xcb).

#include <QByteArray>
#include <QStringList>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace ondral::test {

class ScriptedClipboardOwner {
public:
    // One target and how it is given.
    struct Format {
        enum class Answer { After, Never, Refused, InIncrements };

        static Format atOnce(const char* target, QByteArray data) { return {target, std::move(data), Answer::After}; }
        static Format after(std::chrono::milliseconds delay, const char* target, QByteArray data)
        {
            return {target, std::move(data), Answer::After, delay};
        }
        static Format never(const char* target) { return {target, "never sent", Answer::Never}; }
        static Format refused(const char* target) { return {target, {}, Answer::Refused}; }
        // `data` in `increments` parts, `apart` between each part asked for and the part sent.
        static Format inIncrements(int increments, std::chrono::milliseconds apart, const char* target,
                                   QByteArray data)
        {
            return {target, std::move(data), Answer::InIncrements, apart, increments};
        }

        QByteArray target;
        QByteArray data;
        Answer answer = Answer::After;
        std::chrono::milliseconds delay{0};
        int increments = 0;
    };

    // Takes the clipboard with `formats`, listed in that order.
    explicit ScriptedClipboardOwner(std::vector<Format> formats);
    ~ScriptedClipboardOwner();
    ScriptedClipboardOwner(const ScriptedClipboardOwner&) = delete;
    ScriptedClipboardOwner& operator=(const ScriptedClipboardOwner&) = delete;

    // The targets asked for so far (TARGETS too), in order.
    QStringList asked() const;

private:
    using Clock = std::chrono::steady_clock;
    // An answer, or a part of a large transfer, due at a time.
    struct Due {
        Clock::time_point at;
        xcb_window_t requestor;
        xcb_atom_t property;
        std::size_t format;
        // Sent after the whole data: the notice that it is there.
        xcb_selection_notify_event_t notice;
        // Of a large transfer, the part's number (the empty one past the
        // last ends it); -1 for the whole data.
        int increment;
    };
    // A large transfer under way: its next increment is asked for when the
    // requestor deletes the property.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        std::size_t format;
        int next;
    };

    void serve();
    void request(const xcb_selection_request_event_t& request);
    void propertyDeleted(const xcb_property_notify_event_t& notify);
    void send(const Due& due);
    void notify(const xcb_selection_notify_event_t& notice);
    // The part `index` of a large transfer.
    QByteArray part(const Format& format, int index) const;

    std::vector<Format> formats_;
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> atoms_;  // of formats_
    std::vector<Due> due_;
    std::vector<Transfer> transfers_;
    mutable std::mutex mutex_;
    QStringList asked_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace ondral::test
