#pragma once

#include <stdexcept>

// The exception of type E that `f` throws. When `f` throws nothing, the test
// fails with an exception of its own.
template <typename E, typename F>
E thrown(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    throw std::logic_error("expected an exception; none was thrown");
}
