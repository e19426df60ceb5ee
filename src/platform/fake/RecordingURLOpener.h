#pragma once

#include "platform/URLOpener.h"

#include <QUrl>

#include <vector>

namespace ondral::platform::fake {

// Keeps every URL it is asked to open; says the desktop took it unless
// `succeeds` is false (no application for the URL).
class RecordingURLOpener final : public URLOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return succeeds;
    }

    std::vector<QUrl> opened;
    bool succeeds = true;
};

}  // namespace ondral::platform::fake
