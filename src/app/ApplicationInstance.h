#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;

namespace ondral {

// One running application per user session. The first launch holds a lock
// file and listens on a local socket beside it, both in the user's runtime
// directory; a later launch finds the lock held and hands its request to the
// running instance over the socket instead of starting a second one (two
// would fight over the same hot keys and the microphone).
class ApplicationInstance : public QObject {
    Q_OBJECT
public:
    // What a later launch asks of the running instance.
    enum class Request { OpenSettings, OpenDevelopment, Quit };

    enum class Role {
        Primary,     // this process is the instance
        HandedOver,  // the running instance took the request
        Unanswered,  // an instance runs but did not take the request
    };

    // `directory`: where the lock and socket live (the runtime directory);
    // `name`: what they are called after (the application identifier).
    ApplicationInstance(QString directory, QString name, QObject* parent = nullptr);
    ~ApplicationInstance() override;

    // The user's runtime directory, private to the user.
    static QString standardDirectory();

    // How long the instance that listens is given to take a request: it
    // answers once its event loop turns, which a busy machine can hold up.
    static constexpr std::chrono::milliseconds kAnswerTimeout{10000};

    // Becomes the instance, or hands `request` to the one that runs. Blocks
    // for at most `timeout` while a starting instance opens its socket, then
    // for at most kAnswerTimeout while the one that listens answers.
    Role claim(Request request, std::chrono::milliseconds timeout = std::chrono::seconds(3));

    static QString wireName(Request request);  // "open-settings", "open-development", "quit"
    static std::optional<Request> requestFromWire(const QByteArray& line);

signals:
    // A later launch asked this, the primary, instance for `request`.
    void requested(ondral::ApplicationInstance::Request request);

private:
    void listen();
    void serve();
    enum class HandOver { Taken, NotListening, NotAnswered };
    HandOver handOver(Request request, std::chrono::milliseconds timeout);

    const QString lockPath_;
    const QString socketPath_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace ondral
