// The body of the backend's reply to a vocabulary correction
// ("process-transcription"), through the whole vocabulary step: the HTTP
// client's decoding, the text checks and the fallback to the local rules.
//
// What must hold: the step never fails on a reply. It gives the reply's text,
// trimmed, exactly when the body is an object whose "text" and "preset" are
// text and the trimmed "text" is not empty; for any other body it falls back
// to the local rules (none here), which give the dictated text unchanged.

#include "FuzzSupport.h"

#include "core/AppSettings.h"
#include "core/DeviceIdentifier.h"
#include "core/HTTPClient.h"
#include "core/ServiceConfig.h"
#include "dictation/VocabularyPostProcessor.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeWorkspace.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ondral;
using ondral::fuzz::fail;

namespace {

const QString kDictated = QStringLiteral("Dictated text");

// A backend that answers every request with the body under test.
class ReplyingClient final : public HTTPClientProtocol {
public:
    using HTTPClientProtocol::request;
    using HTTPClientProtocol::upload;
    QFuture<QByteArray> request(const HTTPEndpoint&) override { return QtFuture::makeReadyFuture(body); }
    QFuture<QByteArray> upload(const HTTPEndpoint&, const QByteArray&) override { return QtFuture::makeReadyFuture(body); }

    QByteArray body;
};

QString expectedResult(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject reply = document.object();
    const QJsonValue text = reply.value(QStringLiteral("text"));
    if (document.isObject() && text.isString() && reply.value(QStringLiteral("preset")).isString()
        && !text.toString().trimmed().isEmpty())
        return text.toString().trimmed();
    return kDictated;
}

// The step and what it needs, made once: the continuations run on the main
// thread's event loop.
struct Step {
    Step() : app(argc, argv) {}

    int argc = 1;
    char name[5] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeHardwareIdentity hardware{std::nullopt, QStringLiteral("0123456789abcdef0123456789abcdef")};
    DeviceIdentifier deviceIdentifier{defaults, hardware};
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("fuzz")};
    platform::fake::FakeWorkspace workspace;
    ServiceConfig config{nullptr};
    std::shared_ptr<ReplyingClient> client = std::make_shared<ReplyingClient>();
    VocabularyPostProcessor processor{settings, true, client, config, deviceIdentifier, workspace};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Step step;
    step.client->body = ondral::fuzz::bytes(data, size);
    QFuture<QString> result = step.processor.processWithBackend(kDictated);
    while (!result.isFinished())
        QCoreApplication::processEvents();
    // What the step leaves to the event loop (watchers deleted later) goes
    // now, as a running loop would do it: each input ends with nothing left.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString text;
    try {
        text = result.result();
    } catch (const std::exception& e) {
        fail(QStringLiteral("the step failed on a reply: %1").arg(QString::fromUtf8(e.what())));
    }
    const QString expected = expectedResult(step.client->body);
    if (text != expected)
        fail(QStringLiteral("the step gave \"%1\" where \"%2\" was due").arg(text, expected));
    return 0;
}
