#pragma once

class QUrl;

namespace ondral::platform {

// Opens a URL with the application the desktop chooses for it (a web page in
// the browser). Main thread only.
class URLOpener {
public:
    virtual ~URLOpener() = default;
    // Whether the desktop took the URL.
    virtual bool open(const QUrl& url) = 0;

    // The desktop's.
    static URLOpener& system();
};

}  // namespace ondral::platform
