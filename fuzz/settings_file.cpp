// The settings file on disk: any bytes in the place of
// ~/.config/Ondral/<domain>.json.
//
// What must hold:
// - every value the decoder gives is one the store keeps, in its normal form;
// - what was read writes back to a file that reads back completely, to the
//   same values, and writing that again gives the same bytes;
// - the application's settings loaded from that file, saved and loaded
//   again, keep every value they had.

#include "FuzzSupport.h"

#include "core/AppSettings.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>

using ondral::fuzz::check;
using ondral::fuzz::fail;
using ondral::platform::InMemoryUserDefaults;
using ondral::platform::JsonFileUserDefaults;
using ondral::platform::UserDefaults;

namespace {

QString described(const QVariant& value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

// Equality that counts two not-a-numbers as the same value, as the file does.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double:
        return same(a.toDouble(), b.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const QVariant& p, const QVariant& q) {
                   return same(p, q);
               });
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!same(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

bool same(float a, float b)
{
    return same(static_cast<double>(a), static_cast<double>(b));
}

template <typename T>
bool same(const T& a, const T& b)
{
    return a == b;
}

// Saves every setting of `from` through `into` (a second instance over the
// store to fill), the way the settings window writes them one by one.
void saveAll(const ondral::AppSettings& from, ondral::AppSettings& into)
{
#define ONDRAL_FUZZ_SAVE(Type, name, setter, defaultValue, registered, kind) into.setter(from.name());
    ONDRAL_APP_SETTINGS(ONDRAL_FUZZ_SAVE)
#undef ONDRAL_FUZZ_SAVE
}

void checkSameSettings(const ondral::AppSettings& a, const ondral::AppSettings& b)
{
#define ONDRAL_FUZZ_COMPARE(Type, name, setter, defaultValue, registered, kind) \
    if (!same(a.name(), b.name()))                                              \
        fail(QStringLiteral("the setting \"%1\" changed when saved and loaded again").arg(QStringLiteral(#name)));
    ONDRAL_APP_SETTINGS(ONDRAL_FUZZ_COMPARE)
#undef ONDRAL_FUZZ_COMPARE
}

// A store filled with what a file holds, as the file-backed store loads it.
class LoadedDefaults : public InMemoryUserDefaults {
public:
    explicit LoadedDefaults(const QVariantMap& values)
    {
        QMutexLocker lock(&mutex_);
        replaceStoredValues(values);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file = ondral::fuzz::bytes(data, size);
    const JsonFileUserDefaults::Decoded read = JsonFileUserDefaults::decode(file);
    for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
        if (!UserDefaults::isStorable(it.value()) || !same(UserDefaults::normalized(it.value()), it.value()))
            fail(QStringLiteral("decoded a value the store would not keep as it is: %1").arg(described(it.value())));
    }

    const QByteArray written = JsonFileUserDefaults::encode(read.values);
    const JsonFileUserDefaults::Decoded reread = JsonFileUserDefaults::decode(written);
    check(reread.complete, "a file the store wrote does not read back completely");
    for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
        if (!same(reread.values.value(it.key()), it.value())) {
            fail(QStringLiteral("the value of \"%1\" changed when written and read again: %2 became %3")
                     .arg(it.key(), described(it.value()), described(reread.values.value(it.key()))));
        }
    }
    check(reread.values.size() == read.values.size(), "values appeared when written and read again");
    check(JsonFileUserDefaults::encode(reread.values) == written, "writing what was read back gives other bytes");

    // The application's settings over what the file holds, saved by a second
    // instance (every setting is written, so one instance serves every input)
    // and loaded from the file that makes.
    static ondral::platform::fake::FakeLoginItems loginItems;
    static InMemoryUserDefaults saved;
    static ondral::AppSettings saving(saved, loginItems, QStringLiteral("fuzz"));
    LoadedDefaults loaded(read.values);
    const ondral::AppSettings settings(loaded, loginItems, QStringLiteral("fuzz"));
    saveAll(settings, saving);
    LoadedDefaults savedFile(JsonFileUserDefaults::decode(JsonFileUserDefaults::encode(saved.storedValues())).values);
    const ondral::AppSettings reloaded(savedFile, loginItems, QStringLiteral("fuzz"));
    checkSameSettings(settings, reloaded);
    return 0;
}
