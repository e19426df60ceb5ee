#pragma once

#include "platform/URLOpener.h"

#include <QUrl>

#include <vector>

namespace ondral::platform::fake {

// Keeps every URL it is asked to open.
class RecordingURLOpener final : public URLOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }

    std::vector<QUrl> opened;
};

}  // namespace ondral::platform::fake
