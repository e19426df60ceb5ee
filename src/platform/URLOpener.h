#pragma once

#include <functional>

class QUrl;

namespace ondral::platform {

// Opens a URL with the application the desktop chooses for it (a web page in
// the browser, a mailto: link in the mail application). Main thread only.
class URLOpener {
public:
    // Whether an application took the URL.
    using Outcome = std::function<void(bool handled)>;

    virtual ~URLOpener() = default;
    // Asks the desktop to open the URL and returns at once; `done`, when
    // given, runs later on the main thread with the real outcome.
    virtual void open(const QUrl& url, Outcome done) = 0;
    // The same where nobody waits for the outcome.
    void open(const QUrl& url) { open(url, {}); }

    // The desktop's.
    static URLOpener& system();
};

}  // namespace ondral::platform
