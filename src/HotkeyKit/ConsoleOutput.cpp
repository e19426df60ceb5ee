/*
 * Writes a line to stdout as UTF-8 with a newline, flushing so each line appears at once.
 */
#include "HotkeyKit/ConsoleOutput.h"

#include <cstdio>

namespace HotkeyKit {

void writeToStandardOutput(const QString& line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
}

}  // namespace HotkeyKit
