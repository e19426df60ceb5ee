/*
 * Converts between QCborValue trees and JSON text with its own writer and reader. Writer walks a
 * tree depth first and appends text to out, stopping at the first value JSON cannot express and
 * leaving the reason in error. Reader walks a byte range with a single cursor; each read function
 * advances it past what it accepted and returns absent on the first mismatch. Byte buffers, which
 * JSON lacks, travel as a one-member object keyed by kBytesMember, and bytesFrom turns such an
 * object back into bytes.
 */
#include "SettingsKit/Json.h"

#include <QCborArray>
#include <QCborMap>

#include <charconv>
#include <cmath>

namespace SettingsKit::json {

namespace {

// The member name that marks an encoded byte buffer; an ordinary map whose only member is this
// one, holding a string, also decodes as bytes.
const QString kBytesMember = QStringLiteral("$base64");

class Writer {
public:
    // Returns false as soon as anything fails; out then holds partial text, which encode discards.
    bool write(const QCborValue& value)
    {
        switch (value.type()) {
        case QCborValue::Integer:
            out += QByteArray::number(value.toInteger());
            return true;
        case QCborValue::Double:
            return writeDouble(value.toDouble());
        case QCborValue::String:
            writeString(value.toString());
            return true;
        // Bytes become {"$base64":"..."} with standard base64; for example, the three bytes of abc
        // become YWJj.
        case QCborValue::ByteArray:
            out += "{";
            writeString(kBytesMember);
            out += ":\"" + value.toByteArray().toBase64() + "\"}";
            return true;
        case QCborValue::False:
            out += "false";
            return true;
        case QCborValue::True:
            out += "true";
            return true;
        case QCborValue::Null:
            out += "null";
            return true;
        case QCborValue::Array:
            return writeArray(value.toArray());
        case QCborValue::Map:
            return writeMap(value.toMap());
        // Other CBOR types, such as tagged values, dates, URLs and undefined, have no JSON form.
        default:
            error = QStringLiteral("The value holds a type that JSON cannot represent");
            return false;
        }
    }

    QByteArray out;
    QString error;

private:
    bool writeDouble(double d)
    {
        // NaN and infinities are refused rather than written as tokens that no JSON reader
        // accepts.
        if (!std::isfinite(d)) {
            error = QStringLiteral("The value holds a number that is not finite, which JSON cannot represent");
            return false;
        }
        // std::to_chars without a format gives the shortest text that reads back as the same
        // double, which fits easily in 32 bytes.
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, d);
        // For 2.0, to_chars yields 2, which becomes 2.0; 1e+20 already has an exponent and stays
        // as it is.
        QByteArray text(buffer, written.ptr - buffer);
        // A double keeps a fraction or an exponent, so it never reads back as an integer.
        if (!text.contains('.') && !text.contains('e'))
            text += ".0";
        out += text;
        return true;
    }

    void writeString(const QString& s)
    {
        // Escaping works on the UTF-8 bytes: the characters to escape are
        // ASCII and never occur inside a multi-byte sequence.
        out += '"';
        for (const char c : s.toUtf8()) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += "\\u" + QByteArray::number(static_cast<int>(c), 16).rightJustified(4, '0');
                else
                    out += c;
            }
        }
        out += '"';
    }

    bool writeArray(const QCborArray& array)
    {
        out += '[';
        bool first = true;
        for (const QCborValue& element : array) {
            // exchange returns the old flag and clears it, so a comma precedes every element but
            // the first.
            if (!std::exchange(first, false))
                out += ',';
            if (!write(element))
                return false;
        }
        out += ']';
        return true;
    }

    bool writeMap(const QCborMap& map)
    {
        out += '{';
        bool first = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // JSON object keys must be strings, so a map with an integer key fails the whole
            // write.
            if (!it.key().isString()) {
                error = QStringLiteral("The value holds a map whose keys are not all strings");
                return false;
            }
            if (!std::exchange(first, false))
                out += ',';
            writeString(it.key().toString());
            out += ':';
            if (!write(it.value()))
                return false;
        }
        out += '}';
        return true;
    }
};

// A strict reader of RFC 8259 text. Nesting is bounded, so hostile input
// cannot exhaust the stack.
class Reader {
public:
    // The reader does not copy the text, so the text must outlive the Reader.
    explicit Reader(const QByteArray& text) : p_(text.constData()), end_(text.constData() + text.size()) {}

    std::optional<QCborValue> document()
    {
        // The top-level value may be any JSON value, including a bare scalar, and only whitespace
        // may follow it; 1 2 reads as absent.
        auto value = readValue(0);
        skipSpace();
        if (!value || p_ != end_)
            return std::nullopt;
        return value;
    }

private:
    // The top level is depth 0 and each array or object adds one; any value deeper than 256 is
    // refused.
    static constexpr int kMaxDepth = 256;

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool consume(const char* word)
    {
        // Matches a literal at the cursor and moves only on a full match; whatever follows, as in
        // truex, is left to the caller's separator or end check.
        const char* q = p_;
        for (; *word; ++word, ++q) {
            if (q == end_ || *q != *word)
                return false;
        }
        p_ = q;
        return true;
    }

    std::optional<QCborValue> readValue(int depth)
    {
        skipSpace();
        if (p_ == end_ || depth > kMaxDepth)
            return std::nullopt;
        switch (*p_) {
        case '{':
            return readObject(depth);
        case '[':
            return readArray(depth);
        case '"':
            if (auto s = readString())
                return QCborValue(*s);
            return std::nullopt;
        case 't':
            return consume("true") ? std::optional(QCborValue(true)) : std::nullopt;
        case 'f':
            return consume("false") ? std::optional(QCborValue(false)) : std::nullopt;
        case 'n':
            return consume("null") ? std::optional(QCborValue(nullptr)) : std::nullopt;
        default:
            // Anything else must be a number; readNumber refuses every other leading character.
            return readNumber();
        }
    }

    std::optional<QCborValue> readObject(int depth)
    {
        ++p_;
        QCborMap map;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return QCborValue(map);
        }
        while (true) {
            skipSpace();
            // Keys must be quoted strings; this also rejects a trailing comma, since a quote is
            // required after every comma.
            if (p_ == end_ || *p_ != '"')
                return std::nullopt;
            auto key = readString();
            skipSpace();
            if (!key || p_ == end_ || *p_ != ':')
                return std::nullopt;
            ++p_;
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            // A repeated key replaces the earlier value, so the last one wins.
            map.insert(*key, *value);
            skipSpace();
            if (p_ == end_)
                return std::nullopt;
            if (*p_ == '}') {
                ++p_;
                return QCborValue(map);
            }
            if (*p_ != ',')
                return std::nullopt;
            ++p_;
        }
    }

    std::optional<QCborValue> readArray(int depth)
    {
        ++p_;
        QCborArray array;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return QCborValue(array);
        }
        while (true) {
            // A value must follow every comma, so [1,] fails when ] reaches readNumber.
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(*value);
            skipSpace();
            if (p_ == end_)
                return std::nullopt;
            if (*p_ == ']') {
                ++p_;
                return QCborValue(array);
            }
            if (*p_ != ',')
                return std::nullopt;
            ++p_;
        }
    }

    std::optional<int> hex4()
    {
        // Reads exactly four hex digits, so 00e9 gives 233; the cursor advances as digits are read
        // and stops partway on a bad one.
        if (end_ - p_ < 4)
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const char c = *p_;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                return std::nullopt;
        }
        return value;
    }

    std::optional<QString> readString()
    {
        ++p_;
        QByteArray utf8;
        while (true) {
            if (p_ == end_)
                return std::nullopt;
            const char c = *p_++;
            if (c == '"')
                break;
            // JSON requires control characters to be escaped, so an unescaped byte below 0x20
            // makes the string absent; all other bytes, including UTF-8 sequences, are copied
            // unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (p_ == end_)
                return std::nullopt;
            switch (*p_++) {
            case '"': utf8 += '"'; break;
            case '\\': utf8 += '\\'; break;
            case '/': utf8 += '/'; break;
            case 'b': utf8 += '\b'; break;
            case 'f': utf8 += '\f'; break;
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 't': utf8 += '\t'; break;
            case 'u': {
                auto unit = hex4();
                if (!unit)
                    return std::nullopt;
                char32_t code = char32_t(*unit);
                // A high surrogate followed by a low-surrogate escape combines into one code
                // point, so D83D then DE00 give U+1F600. If the next escape is not a low
                // surrogate, the cursor rewinds so that escape is read on its own.
                if (QChar::isHighSurrogate(code) && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                    const char* back = p_;
                    p_ += 2;
                    auto low = hex4();
                    if (low && QChar::isLowSurrogate(char32_t(*low)))
                        code = QChar::surrogateToUcs4(char16_t(code), char16_t(*low));
                    else
                        p_ = back;
                }
                // A surrogate left unpaired becomes U+FFFD, since it cannot be encoded as UTF-8 on
                // its own.
                if (QChar::isSurrogate(code))
                    code = QChar::ReplacementCharacter;
                utf8 += QString::fromUcs4(&code, 1).toUtf8();
                break;
            }
            default:
                return std::nullopt;
            }
        }
        // The string is built as UTF-8 and converted once, at its closing quote.
        return QString::fromUtf8(utf8);
    }

    std::optional<QCborValue> readNumber()
    {
        const char* start = p_;
        bool whole = true;
        if (p_ != end_ && *p_ == '-')
            ++p_;
        if (p_ == end_ || !isDigit(*p_))
            return std::nullopt;
        // A leading 0 takes no further digits, so 012 stops after the 0 and the document then
        // fails on the stray 1.
        if (*p_ == '0')
            ++p_;
        else
            skipDigits();
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return std::nullopt;
            skipDigits();
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || !isDigit(*p_))
                return std::nullopt;
            skipDigits();
        }
        // Numbers without a fraction or exponent become Integer; one past qint64's range, such as
        // 9223372036854775808, fails from_chars here and falls back to a Double.
        if (whole) {
            qint64 integer = 0;
            const auto [end, ec] = std::from_chars(start, p_, integer);
            if (ec == std::errc() && end == p_)
                return QCborValue(integer);
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(start, p_, d);
        // Values beyond double's range, such as 1e400, are refused instead of becoming infinity.
        if (ec != std::errc() || end != p_ || !std::isfinite(d))
            return std::nullopt;
        return QCborValue(d);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void skipDigits()
    {
        while (p_ != end_ && isDigit(*p_))
            ++p_;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

EncodeResult encode(const QCborValue& value)
{
    Writer writer;
    // On failure only the reason is returned, and the partial text is dropped.
    if (!writer.write(value))
        return {std::nullopt, writer.error};
    return {writer.out, {}};
}

std::optional<QCborValue> decode(const QByteArray& text)
{
    return Reader(text).document();
}

std::optional<QByteArray> bytesFrom(const QCborValue& value)
{
    if (value.isByteArray())
        return value.toByteArray();
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    // There must be exactly one member, named kBytesMember and holding a string; an object with
    // any other member, even alongside it, is not bytes.
    if (map.size() != 1 || !map.value(kBytesMember).isString())
        return std::nullopt;
    // Text that is not valid base64 aborts decoding, giving absent rather than partially decoded
    // bytes.
    auto decoded = QByteArray::fromBase64Encoding(map.value(kBytesMember).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

}  // namespace SettingsKit::json
