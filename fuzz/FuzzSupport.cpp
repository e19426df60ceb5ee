#include "FuzzSupport.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace ondral::fuzz {

void fail(const QString& what, const char* file, int line)
{
    std::fprintf(stderr, "\n==fuzz== invariant broken at %s:%d:\n  %s\n", file, line, what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString utf8Text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(bytes(data, size));
}

}  // namespace ondral::fuzz

// Decoders log what they refuse; at thousands of inputs a second that is
// only noise, and formatting it would slow the search down.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}
