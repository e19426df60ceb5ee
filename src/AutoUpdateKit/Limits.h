#pragma once

#include <QtGlobal>

namespace AutoUpdateKit {

// Ceilings that hold whatever the update feed states: a manifest or package
// beyond them is refused, not trusted to be what it claims.
inline constexpr qint64 kMaximumManifestSize = 1LL << 20;    // 1 MiB
inline constexpr qint64 kMaximumPackageSize = 512LL << 20;   // 512 MiB
inline constexpr qint64 kMaximumUnpackedSize = 2LL << 30;    // 2 GiB

}  // namespace AutoUpdateKit
