#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace AutoUpdateKit {

// Bytes free for this user on the volume that holds `path`; nothing when unknown.
using FreeSpaceProbe = std::function<std::optional<qint64>(const QString& path)>;
std::optional<qint64> availableBytes(const QString& path);
// Throws UpdateError::diskSpaceInsufficient when `freeSpace` knows of fewer
// than `required` bytes on the volume that holds `path`.
void requireFreeSpace(qint64 required, const QString& path, const FreeSpaceProbe& freeSpace);

// Makes `path` (and missing parents) a folder that only this user can use:
// created with mode 0700, or, when it exists, a real folder (not a link)
// owned by this user, whose mode is then set to 0700. Throws StepError otherwise.
void ensurePrivateFolder(const QString& path);

// The library's private working folder for `name` in the user's cache location.
QString defaultWorkingFolder(const QString& name);

}  // namespace AutoUpdateKit
