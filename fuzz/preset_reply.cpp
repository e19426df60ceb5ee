// The body of the backend's reply to a preset rewrite ("process-preset"),
// decoded the way the HTTP client decodes every JSON reply.
//
// What must hold: decoding fails only with DecodingError, and a reply that
// decodes writes back to JSON that decodes to the same reply and writes again
// to the same bytes.

#include "FuzzSupport.h"

#include "core/DecodingError.h"
#include "core/HTTPClient.h"
#include "dictation/PresetProcessingRequest.h"

using ondral::DecodingError;
using ondral::PresetProcessingResponse;
using ondral::detail::decodeJson;
using ondral::fuzz::check;
using ondral::fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = ondral::fuzz::bytes(data, size);
    PresetProcessingResponse reply;
    try {
        reply = decodeJson<PresetProcessingResponse>(body);
    } catch (const DecodingError&) {
        return 0;
    }
    const QByteArray written = reply.toJson();
    try {
        const PresetProcessingResponse back = decodeJson<PresetProcessingResponse>(written);
        check(back == reply, "a decoded reply, written and decoded again, changed");
        check(back.toJson() == written, "a decoded reply writes again to other bytes");
    } catch (const DecodingError& e) {
        fail(QStringLiteral("the reply written as %1 does not decode: %2").arg(QString::fromUtf8(written), QString::fromUtf8(e.what())));
    }
    return 0;
}
