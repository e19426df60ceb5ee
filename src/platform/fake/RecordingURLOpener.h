#pragma once

#include "platform/URLOpener.h"

#include <QUrl>

#include <vector>

namespace ondral::platform::fake {

// Keeps every URL it is asked to open; says an application took it unless
// `succeeds` is false (no application for the URL). With `answersLater`, the
// outcomes wait in `pending` until answer() gives them, as the desktop's
// opener answers after the call has returned.
class RecordingURLOpener final : public URLOpener {
public:
    using URLOpener::open;
    void open(const QUrl& url, Outcome done) override
    {
        opened.push_back(url);
        if (answersLater)
            pending.push_back(std::move(done));
        else if (done)
            done(succeeds);
    }

    // Gives the oldest waiting outcome.
    void answer(bool handled)
    {
        Outcome done = std::move(pending.front());
        pending.erase(pending.begin());
        if (done)
            done(handled);
    }

    std::vector<QUrl> opened;
    bool succeeds = true;
    bool answersLater = false;
    std::vector<Outcome> pending;
};

}  // namespace ondral::platform::fake
