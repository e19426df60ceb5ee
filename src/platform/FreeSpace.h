#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ondral::platform {

// Bytes this user may still write on the file system that holds `path`;
// nothing when that cannot be told.
std::optional<qint64> availableBytes(const QString& path);

// availableBytes, or a stand-in for tests.
using FreeSpaceProbe = std::function<std::optional<qint64>(const QString& path)>;

}  // namespace ondral::platform
