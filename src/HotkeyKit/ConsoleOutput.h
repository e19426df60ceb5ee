#pragma once

#include <QString>

#include <functional>

namespace HotkeyKit {

// Where the library's progress lines go: standard output unless a caller
// (a test, a log window) takes them.
using LineWriter = std::function<void(const QString& line)>;

// Writes the line and a line end to standard output, flushed.
void writeToStandardOutput(const QString& line);

}  // namespace HotkeyKit
