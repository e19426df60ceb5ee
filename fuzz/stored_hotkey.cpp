// The JSON forms of the hot-key library, as the user-defaults hot-key storage
// reads them back from the settings file: a hot key, a key combination, a
// behaviour and an identifier, each tried on the same input.
//
// What must hold: reading fails only with CodingError; what reads writes back
// to a text that reads as the same value, behaviour included, and writing that
// again gives the same text.

#include "FuzzSupport.h"

#include "HotkeyKit/CodingError.h"
#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/Json.h"

#include <functional>

using namespace HotkeyKit;
using ondral::fuzz::fail;

namespace {

bool sameHotkey(const Hotkey& a, const Hotkey& b)
{
    return a == b && a.behavior == b.behavior;
}

template <typename T>
void checkRoundTrip(const QJsonValue& json, const char* what, const std::function<bool(const T&, const T&)>& same)
{
    std::optional<T> value;
    try {
        value = T::fromJson(json);
    } catch (const CodingError&) {
        return;
    }
    const QByteArray written = value->toJsonText();
    std::optional<T> back;
    try {
        back = T::fromJson(json::parse(written));
    } catch (const CodingError& e) {
        fail(QStringLiteral("the %1 written as %2 does not read back: %3")
                 .arg(QLatin1String(what), QString::fromUtf8(written), e.description()));
    }
    if (!same(*value, *back))
        fail(QStringLiteral("the %1 written as %2 reads back as another").arg(QLatin1String(what), QString::fromUtf8(written)));
    if (back->toJsonText() != written)
        fail(QStringLiteral("the %1 written as %2 writes again as %3")
                 .arg(QLatin1String(what), QString::fromUtf8(written), QString::fromUtf8(back->toJsonText())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QJsonValue json;
    try {
        json = json::parse(ondral::fuzz::bytes(data, size));
    } catch (const CodingError&) {
        return 0;
    }
    checkRoundTrip<Hotkey>(json, "hot key", sameHotkey);
    checkRoundTrip<KeyCombination>(json, "key combination", std::equal_to<KeyCombination>());
    checkRoundTrip<HotkeyBehavior>(json, "behaviour", std::equal_to<HotkeyBehavior>());
    checkRoundTrip<HotkeyIdentifier>(json, "identifier", std::equal_to<HotkeyIdentifier>());
    return 0;
}
