#pragma once

// What every fuzz target shares: a check that turns a broken invariant into
// a crash libFuzzer reports (with the input that caused it), and the set-up
// run once before the first input.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace ondral::fuzz {

// Prints what went wrong and where, then aborts.
[[noreturn]] void fail(const QString& what, const char* file = __builtin_FILE(), int line = __builtin_LINE());

inline void check(bool condition, const char* what, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!condition)
        fail(QString::fromUtf8(what), file, line);
}

// The input as the bytes of a file or a reply body.
QByteArray bytes(const std::uint8_t* data, std::size_t size);

// The input as text, the way a file or a reply body is read: UTF-8, with
// invalid sequences replaced.
QString utf8Text(const std::uint8_t* data, std::size_t size);

}  // namespace ondral::fuzz
