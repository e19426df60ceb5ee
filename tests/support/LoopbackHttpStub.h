#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QThread>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ondral::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One scripted answer of the stub. Build it with the factories and adjust it
// with the chained setters, e.g.
//   StubResponse::json(200, R"({"text":"hi"})").after(50ms)
//   StubResponse::reply(429).header("Retry-After", "120")
struct StubResponse {
    enum class Kind {
        Reply,              // status line, headers, body
        NoAnswer,           // reads the request and never answers (the connection stays open)
        CloseWithoutReply,  // closes the connection as soon as the request is in
        CloseMidReply,      // sends the head with the full Content-Length and half the body, then closes
    };

    Kind kind = Kind::Reply;
    int status = 200;
    HeaderList headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};  // before anything is sent
    qsizetype chunkSize = 0;             // > 0: the body goes out in chunks of this size,
    std::chrono::milliseconds chunkInterval{0};  // one every interval

    static StubResponse reply(int status, QByteArray body = {}, QByteArray contentType = "text/plain; charset=utf-8");
    static StubResponse json(int status, QByteArray json);
    static StubResponse noAnswer();
    static StubResponse closeWithoutReply();
    static StubResponse closeMidReply(int status, QByteArray body);

    StubResponse& header(QByteArray name, QByteArray value);
    StubResponse& after(std::chrono::milliseconds delay);
    StubResponse& trickled(qsizetype chunkSize, std::chrono::milliseconds interval);
};

// A request as the stub received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query, as sent
    HeaderList headers;
    QByteArray body;
    QDateTime receivedAt;  // when its last byte had arrived (wall clock)

    QString path() const;  // decoded, without the query
    QUrlQuery query() const;
    // The first field of that name, compared case-insensitively.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// An HTTP/1.1 server on 127.0.0.1 (an ephemeral port) that answers from a
// script and records every request. It runs on a thread of its own, so a
// client on the test's main thread can be driven by its event loop (and even
// a blocking client works).
//
// Answers are taken in order: first the queue of the request's path, then
// the general queue; with both empty, the fallback answers (404 "no scripted
// response" unless set). Persistent connections and pipelined requests are
// served in order, one reply at a time per connection.
class LoopbackHttpStub {
public:
    LoopbackHttpStub();
    ~LoopbackHttpStub();
    LoopbackHttpStub(const LoopbackHttpStub&) = delete;
    LoopbackHttpStub& operator=(const LoopbackHttpStub&) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" plus `path`.
    QUrl url(const QString& path = {}) const;

    void enqueue(StubResponse response, int times = 1);
    void enqueue(const QString& path, StubResponse response, int times = 1);
    void setFallback(StubResponse response);
    // Answers every request the queues leave unanswered, in place of the fallback.
    void setHandler(std::function<StubResponse(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests() const;
    int requestCount() const;
    // Runs the calling thread's event loop until `count` requests have arrived.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Forgets the recorded requests and every scripted answer.
    void reset();

    // An http URL on a loopback port where nothing listens.
    static QUrl unusedPortURL();

private:
    struct Shared;
    class Worker;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
    Worker* worker_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace ondral::test
