/*
 * Asks QStorageInfo about the volume holding a path and reports its available bytes.
 */
#include "platform/FreeSpace.h"

#include <QStorageInfo>

namespace ondral::platform {

std::optional<qint64> availableBytes(const QString& path)
{
    const QStorageInfo volume(path);
    // An invalid or unready volume gives nothing, not zero.
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    return volume.bytesAvailable();
}

}  // namespace ondral::platform
