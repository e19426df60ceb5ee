#pragma once

// For tests that speak to the X server through xcb (link X11::xcb).
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ondral::test {

// The atom of `name`; XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace ondral::test
