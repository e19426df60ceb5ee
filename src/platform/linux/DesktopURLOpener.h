#pragma once

#include "platform/URLOpener.h"

namespace ondral::platform {

// Qt's desktop services: xdg-open, or the desktop portal inside a sandbox.
class DesktopURLOpener final : public URLOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace ondral::platform
