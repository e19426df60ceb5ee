/*
 * Each line goes out as UTF-8 with a newline in one locked write and flush, so lines from
 * concurrent callers do not mix.
 */
#include "SettingsKit/StandardOutput.h"

#include <cstdio>
#include <mutex>

namespace SettingsKit {

void printLine(const QString& line)
{
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace SettingsKit
