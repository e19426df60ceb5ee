#include "audio/TranscriptionText.h"

#include "core/JsonDecoding.h"

#include <QHashFunctions>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace ondral {

TranscriptionTextError::TranscriptionTextError(Code code, const QString& description, qint64 count, qint64 maximum)
    : std::runtime_error(description.toStdString()), code_(code), count_(count), maximum_(maximum)
{
}

TranscriptionTextError TranscriptionTextError::tooLong(qint64 count, qint64 maximum)
{
    return {Code::TooLong,
            QStringLiteral("Transcription text is too long (%1 characters, maximum %2)").arg(count).arg(maximum), count,
            maximum};
}

TranscriptionTextError TranscriptionTextError::empty()
{
    return {Code::Empty, QStringLiteral("Transcription text cannot be empty")};
}

namespace {

// Calls `boundary(offset)` with the UTF-16 offset of the end of each
// user-perceived character in turn until it returns false; false when no
// break iterator could be made.
template <typename Boundary>
bool forEachGraphemeEnd(const QString& text, Boundary boundary)
{
    // ICU rather than QTextBoundaryFinder, which splits some emoji sequences.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks)
        return false;
    const icu::UnicodeString unicode(false, reinterpret_cast<const char16_t*>(text.utf16()),
                                     static_cast<int32_t>(text.size()));
    breaks->setText(unicode);
    breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE && boundary(end); end = breaks->next()) {
    }
    return true;
}

}  // namespace

qint64 graphemeCount(const QString& text)
{
    qint64 count = 0;
    if (!forEachGraphemeEnd(text, [&](int32_t) {
            ++count;
            return true;
        }))
        return text.size();
    return count;
}

QString leadingGraphemes(const QString& text, qint64 count)
{
    qint64 taken = 0;
    qsizetype end = count > 0 ? -1 : 0;
    const bool counted = forEachGraphemeEnd(text, [&](int32_t offset) {
        if (++taken < count)
            return true;
        end = offset;
        return false;
    });
    if (!counted)
        return text.left(count);
    return end < 0 ? text : text.left(end);
}

TranscriptionText::TranscriptionText(const QString& text)
{
    // QString::trimmed() strips exactly the Unicode spaces, line and paragraph
    // separators, U+0009..U+000D and U+0085.
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw TranscriptionTextError::empty();
    // Each grapheme holds at least one UTF-16 unit, so short texts need no count.
    if (trimmed.size() > kMaximumLength) {
        const qint64 count = graphemeCount(trimmed);
        if (count > kMaximumLength)
            throw TranscriptionTextError::tooLong(count, kMaximumLength);
    }
    content_ = std::move(trimmed);
}

TranscriptionText TranscriptionText::unchecked(QString content)
{
    return {std::move(content), Unchecked{}};
}

QJsonObject TranscriptionText::toJson() const
{
    return {{QStringLiteral("content"), content_}};
}

TranscriptionText TranscriptionText::fromJson(const QJsonObject& object)
{
    return unchecked(json::requireString(object, QStringLiteral("content")));
}

size_t qHash(const TranscriptionText& text, size_t seed)
{
    return ::qHash(text.content(), seed);
}

}  // namespace ondral
