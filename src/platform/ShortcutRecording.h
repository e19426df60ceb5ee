#pragma once

#include <QObject>

#include <memory>

namespace ondral::platform {

// Whether a control is recording a shortcut from the keyboard right now. While
// one is, the process's global hot keys are suspended (HotKeyService::system()
// follows this), so that pressing a combination that is registered reaches the
// recorder instead of running its action. Main thread only.
class ShortcutRecording : public QObject {
    Q_OBJECT
public:
    // Held by a control for as long as it records.
    class Session {
    public:
        explicit Session(ShortcutRecording& recording);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        ShortcutRecording& recording_;
    };

    static ShortcutRecording& shared();

    // Recording lasts until the last session ends.
    std::unique_ptr<Session> begin() { return std::make_unique<Session>(*this); }
    bool isActive() const { return sessions_ > 0; }

signals:
    void activeChanged(bool active);

private:
    int sessions_ = 0;
};

}  // namespace ondral::platform
