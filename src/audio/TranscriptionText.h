#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace ondral {

// Why a text was refused as a transcription.
class TranscriptionTextError : public std::runtime_error {
public:
    enum class Code { TooLong, Empty };

    static TranscriptionTextError tooLong(qint64 count, qint64 maximum);
    static TranscriptionTextError empty();

    Code code() const { return code_; }
    qint64 count() const { return count_; }
    qint64 maximum() const { return maximum_; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    TranscriptionTextError(Code code, const QString& description, qint64 count = 0, qint64 maximum = 0);
    Code code_;
    qint64 count_;
    qint64 maximum_;
};

// Transcribed text: trimmed, not empty, at most 50,000 user-perceived characters.
class TranscriptionText {
public:
    static constexpr qint64 kMaximumLength = 50000;

    // Trims white space and line breaks at both ends; throws TranscriptionTextError.
    explicit TranscriptionText(const QString& text);
    // Takes the text as it is, as decoding does.
    static TranscriptionText unchecked(QString content);

    const QString& content() const { return content_; }

    friend bool operator==(const TranscriptionText& a, const TranscriptionText& b) { return a.content_ == b.content_; }

    // {"content": string}
    QJsonObject toJson() const;
    // Throws DecodingError; runs no validation.
    static TranscriptionText fromJson(const QJsonObject& object);

private:
    struct Unchecked {};
    TranscriptionText(QString content, Unchecked) : content_(std::move(content)) {}
    QString content_;
};

size_t qHash(const TranscriptionText& text, size_t seed = 0);

// The number of user-perceived characters (extended grapheme clusters).
qint64 graphemeCount(const QString& text);
// The text's first `count` user-perceived characters (all of it when it has no more).
QString leadingGraphemes(const QString& text, qint64 count);

}  // namespace ondral
