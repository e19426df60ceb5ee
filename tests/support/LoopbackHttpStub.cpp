/*
 * Serves scripted HTTP/1.1 answers on a loopback TCP port from a thread of its own and records
 * every request it parses. Shared holds the answer queues, handler, fallback and request record
 * under one mutex: the test's thread fills it through LoopbackHttpStub, and the Worker reads it.
 * The Worker, moved onto the stub's QThread, reads bytes from each socket into a per-connection
 * buffer and parses complete requests. It asks Shared::answer for a StubResponse, then writes that
 * answer after its delay, whole or in timed pieces. A busy flag lets each connection have one
 * answer in flight; finishReply clears it and serves the next buffered request. Construction and
 * destruction block on the worker thread, so port() is set before the constructor returns and all
 * sockets are gone before the thread stops.
 */
#include "support/LoopbackHttpStub.h"

#include "support/EventLoop.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

namespace ondral::test {

// StubResponse ---------------------------------------------------------------

StubResponse StubResponse::reply(int status, QByteArray body, QByteArray contentType)
{
    StubResponse r;
    r.status = status;
    r.body = std::move(body);
    // An empty contentType leaves out Content-Type entirely; head() still adds Content-Length.
    if (!contentType.isEmpty())
        r.headers.append({"Content-Type", std::move(contentType)});
    return r;
}

StubResponse StubResponse::json(int status, QByteArray json)
{
    return reply(status, std::move(json), "application/json");
}

StubResponse StubResponse::noAnswer()
{
    StubResponse r;
    r.kind = Kind::NoAnswer;
    return r;
}

StubResponse StubResponse::closeWithoutReply()
{
    StubResponse r;
    r.kind = Kind::CloseWithoutReply;
    return r;
}

StubResponse StubResponse::closeMidReply(int status, QByteArray body)
{
    // Built through reply(), so it carries the default text Content-Type and the full body; send()
    // writes only half of that body.
    StubResponse r = reply(status, std::move(body));
    r.kind = Kind::CloseMidReply;
    return r;
}

StubResponse& StubResponse::header(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

StubResponse& StubResponse::after(std::chrono::milliseconds d)
{
    delay = d;
    return *this;
}

StubResponse& StubResponse::trickled(qsizetype size, std::chrono::milliseconds interval)
{
    chunkSize = size;
    chunkInterval = interval;
    return *this;
}

// RecordedRequest ------------------------------------------------------------

QString RecordedRequest::path() const
{
    // target holds only the path and query, so a placeholder scheme and host make it parse as an
    // absolute URL; "/v1/a%20b?x=1" gives the path "/v1/a b".
    return QUrl::fromEncoded("http://stub" + target).path(QUrl::FullyDecoded);
}

QUrlQuery RecordedRequest::query() const
{
    return QUrlQuery(QUrl::fromEncoded("http://stub" + target));
}

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const
{
    // Returns the first match, so later fields of the same name are never returned here.
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

// The script and the record, shared by the test's thread and the server's ----

struct LoopbackHttpStub::Shared {
    mutable QMutex mutex;
    // Keyed by the decoded path without query, the same form RecordedRequest::path() produces, so
    // enqueue(path, …) must use that form to match.
    std::map<QString, std::deque<StubResponse>> byPath;
    std::deque<StubResponse> general;
    StubResponse fallback = StubResponse::reply(404, "no scripted response");
    std::function<StubResponse(const RecordedRequest&)> handler;
    std::vector<RecordedRequest> requests;

    // Records the request before choosing an answer, so requestCount() counts every parsed
    // request, even one answered with NoAnswer. The order is: path queue, general queue, handler,
    // fallback. A path whose queue has been emptied falls through to the general queue.
    StubResponse answer(const RecordedRequest& request)
    {
        std::function<StubResponse(const RecordedRequest&)> handlerCopy;
        {
            QMutexLocker lock(&mutex);
            requests.push_back(request);
            if (auto it = byPath.find(request.path()); it != byPath.end() && !it->second.empty()) {
                StubResponse r = std::move(it->second.front());
                it->second.pop_front();
                return r;
            }
            if (!general.empty()) {
                StubResponse r = std::move(general.front());
                general.pop_front();
                return r;
            }
            if (!handler)
                return fallback;
            // A copy, so a setHandler() or reset() made while the handler runs cannot destroy the
            // function being called.
            handlerCopy = handler;
        }
        // Outside the lock, so the handler may use the stub.
        return handlerCopy(request);
    }
};

// The server, living on the stub's thread ------------------------------------

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Codes not listed get this placeholder, e.g. 418 goes out as "HTTP/1.1 418 Status".
        return "Status";
    }
}

QByteArray head(const StubResponse& r)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : r.headers) {
        // A Content-Length added with header() replaces the computed one and is sent as given,
        // even when it differs from the body size.
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        text += name + ": " + value + "\r\n";
    }
    if (!hasLength)
        text += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    return text + "\r\n";
}

// Decodes a chunked body at the start of `data`; nothing while it is incomplete.
std::optional<std::pair<QByteArray, qsizetype>> dechunk(const QByteArray& data)
{
    QByteArray body;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The size is hexadecimal and any extension after ';' is dropped: "1a;x=y" reads as 26.
        const qsizetype size = data.mid(pos, lineEnd - pos).split(';').front().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::pair{body, data.size()};  // malformed: take what there is
        pos = lineEnd + 2;
        if (size == 0) {
            // Searching from the CRLF that ended the "0" line covers a body with no trailers: for
            // "0\r\n\r\n", pos is 3, the match is at 1 and 5 bytes are consumed. With trailers,
            // the blank line after them is found.
            const qsizetype end = data.indexOf("\r\n\r\n", pos - 2);
            if (end < 0)
                return std::nullopt;
            return std::pair{body, end + 4};
        }
        // The chunk's data and its closing CRLF must both be in; size 5 at pos 3 needs at least 10
        // bytes.
        if (data.size() < pos + size + 2)
            return std::nullopt;
        body += data.mid(pos, size);
        pos += size + 2;
    }
}

}  // namespace

class LoopbackHttpStub::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    quint16 listen()
    {
        server_ = new QTcpServer(this);
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                accept(socket);
        });
        // Port 0 lets the system pick a free port; if listening fails, serverPort() gives 0.
        server_->listen(QHostAddress::LocalHost, 0);
        return server_->serverPort();
    }

    void shutdown()
    {
        // The sockets are the worker's children, accept() sets that, so this also reaches those
        // already scheduled for deleteLater. Deleting them now, on their own thread, leaves
        // nothing behind once the thread stops.
        for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
            socket->abort();
            delete socket;
        }
        connections_.clear();
        delete server_;
        server_ = nullptr;
    }

private:
    struct Connection {
        QByteArray buffer;
        bool busy = false;
    };

    void accept(QTcpSocket* socket)
    {
        // Parenting is what lets shutdown() find the socket.
        socket->setParent(this);
        connections_.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            connections_[socket].buffer += socket->readAll();
            serveNext(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
    }

    // Takes one complete request off the connection's buffer, if there is one.
    std::optional<RecordedRequest> takeRequest(Connection& c)
    {
        const qsizetype headEnd = c.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        // Splitting on '\n' and trimming each line accepts both CRLF and bare LF line ends.
        const QList<QByteArray> lines = c.buffer.left(headEnd).split('\n');
        RecordedRequest request;
        // "POST /v1/x HTTP/1.1" gives method "POST" and target "/v1/x"; value() turns a missing
        // part into an empty array.
        const QList<QByteArray> start = lines.front().trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        qsizetype contentLength = 0;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
            // Chunked encoding wins over any Content-Length in the same head.
            if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 && value.toLower().contains("chunked"))
                chunked = true;
        }
        const QByteArray rest = c.buffer.mid(headEnd + 4);
        if (chunked) {
            const auto decoded = dechunk(rest);
            if (!decoded)
                return std::nullopt;
            request.body = decoded->first;
            // Bytes past this request stay in the buffer as the start of the next pipelined one.
            c.buffer = rest.mid(decoded->second);
        } else {
            if (rest.size() < contentLength)
                return std::nullopt;
            request.body = rest.left(contentLength);
            c.buffer = rest.mid(contentLength);
        }
        request.receivedAt = QDateTime::currentDateTimeUtc();
        return request;
    }

    void serveNext(QTcpSocket* socket)
    {
        auto it = connections_.find(socket);
        // While an answer is pending, new requests wait in the buffer, which keeps the answers on
        // a connection in order.
        if (it == connections_.end() || it->busy)
            return;
        std::optional<RecordedRequest> request = takeRequest(*it);
        if (!request)
            return;
        it->busy = true;
        // Runs on the worker thread, so a handler set with setHandler() runs there too.
        StubResponse response = shared_->answer(*request);
        // The socket may be deleted after a disconnect before the delay ends. The guard, and the
        // socket as the timer's context, stop the send from touching a deleted socket.
        const QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delay, socket, [this, guard, response] {
            if (guard)
                send(guard, response);
        });
    }

    void send(QTcpSocket* socket, const StubResponse& r)
    {
        switch (r.kind) {
        case StubResponse::Kind::NoAnswer:
            // busy stays set, so no later request on this connection is answered either.
            return;
        case StubResponse::Kind::CloseWithoutReply:
            socket->disconnectFromHost();
            return;
        case StubResponse::Kind::CloseMidReply:
            // The head announces the full length but only half the body follows; a 10-byte body
            // sends 5 bytes.
            socket->write(head(r) + r.body.left(r.body.size() / 2));
            socket->flush();
            socket->disconnectFromHost();
            return;
        case StubResponse::Kind::Reply:
            break;
        }
        socket->write(head(r));
        // chunkSize paces the writes only: the head declares Content-Length and the body goes out
        // raw, without chunked encoding.
        if (r.chunkSize <= 0 || r.body.isEmpty()) {
            socket->write(r.body);
            finishReply(socket);
            return;
        }
        sendChunk(socket, r.body, r.chunkSize, r.chunkInterval);
    }

    void sendChunk(QTcpSocket* socket, QByteArray rest, qsizetype size, std::chrono::milliseconds interval)
    {
        // A body of 10 bytes with size 4 is sent as 4, 4 and 2 bytes, with the interval between
        // them; flush pushes each piece out before the wait.
        socket->write(rest.left(size));
        socket->flush();
        rest = rest.mid(size);
        if (rest.isEmpty()) {
            finishReply(socket);
            return;
        }
        const QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(interval, socket, [this, guard, rest, size, interval] {
            if (guard)
                sendChunk(guard, rest, size, interval);
        });
    }

    void finishReply(QTcpSocket* socket)
    {
        // The connection may have been removed by a disconnect while the reply was going out.
        auto it = connections_.find(socket);
        if (it == connections_.end())
            return;
        it->busy = false;
        serveNext(socket);
    }

    std::shared_ptr<Shared> shared_;
    QTcpServer* server_ = nullptr;
    QHash<QTcpSocket*, Connection> connections_;
};

// LoopbackHttpStub -----------------------------------------------------------

LoopbackHttpStub::LoopbackHttpStub()
    : shared_(std::make_shared<Shared>()), thread_(std::make_unique<QThread>())
{
    // Created without a parent so it can be moved to the thread; deleted by hand in the destructor
    // once the thread has finished.
    worker_ = new Worker(shared_);
    worker_->moveToThread(thread_.get());
    thread_->start();
    // Blocks until listen() has run on the worker thread, so the server belongs to that thread and
    // port_ is set when the constructor returns.
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->listen(); }, Qt::BlockingQueuedConnection);
}

LoopbackHttpStub::~LoopbackHttpStub()
{
    // Sockets and server are torn down on their own thread before the thread's loop is stopped and
    // joined.
    QMetaObject::invokeMethod(worker_, [this] { worker_->shutdown(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
}

quint16 LoopbackHttpStub::port() const
{
    return port_;
}

QUrl LoopbackHttpStub::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

void LoopbackHttpStub::enqueue(StubResponse response, int times)
{
    QMutexLocker lock(&shared_->mutex);
    // times of 0 or less enqueues nothing; each copy is used up by one request.
    for (int i = 0; i < times; ++i)
        shared_->general.push_back(response);
}

void LoopbackHttpStub::enqueue(const QString& path, StubResponse response, int times)
{
    QMutexLocker lock(&shared_->mutex);
    for (int i = 0; i < times; ++i)
        shared_->byPath[path].push_back(response);
}

void LoopbackHttpStub::setFallback(StubResponse response)
{
    QMutexLocker lock(&shared_->mutex);
    shared_->fallback = std::move(response);
}

void LoopbackHttpStub::setHandler(std::function<StubResponse(const RecordedRequest&)> handler)
{
    QMutexLocker lock(&shared_->mutex);
    shared_->handler = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpStub::requests() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->requests;
}

int LoopbackHttpStub::requestCount() const
{
    QMutexLocker lock(&shared_->mutex);
    return static_cast<int>(shared_->requests.size());
}

bool LoopbackHttpStub::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    // Counts requests received, whether or not they have been answered yet.
    return waitUntil([&] { return requestCount() >= count; }, timeout);
}

void LoopbackHttpStub::reset()
{
    // Connections and replies already in progress are left alone.
    QMutexLocker lock(&shared_->mutex);
    shared_->requests.clear();
    shared_->byPath.clear();
    shared_->general.clear();
    shared_->handler = nullptr;
    shared_->fallback = StubResponse::reply(404, "no scripted response");
}

QUrl LoopbackHttpStub::unusedPortURL()
{
    // A port found free and let go could be taken at once by a test running
    // beside this one. This one stays bound, never listening, for as long as
    // the process runs: nobody else can take it and a connection is refused.
    static const quint16 port = [] {
        // SOCK_CLOEXEC keeps processes the test starts from inheriting the reserved socket.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Binding to port 0 makes the system assign a port, which getsockname then reads back.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("Cannot reserve a loopback port: %s", std::strerror(errno));
        return ntohs(address.sin_port);
    }();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

}  // namespace ondral::test
