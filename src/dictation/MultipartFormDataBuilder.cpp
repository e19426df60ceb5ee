/*
 * Builds a multipart/form-data body in memory and checks every input before appending, so a
 * refused part leaves body_ unchanged. The constructor checks the boundary. addField and
 * addFileData check their header text with checkHeaderText and their payload with checkContent,
 * then append the part's header lines and bytes. addFile reads a local file whole and passes it to
 * addFileData. finish() returns a copy of body_ with the closing delimiter appended.
 */
#include "dictation/MultipartFormDataBuilder.h"

#include "audio/FileSystemError.h"

#include <QFile>

namespace ondral {

namespace {

// A boundary of 70 characters passes and one of 71 throws.
constexpr qsizetype kMaximumBoundaryLength = 70;

bool isBoundaryCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // The allowed punctuation includes the space, which the constructor forbids separately as the
    // last character.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringView(u"'()+_,-./:=? ").contains(c);
}

}  // namespace

MultipartFormError::MultipartFormError(Kind kind, QString description)
    : kind_(kind), description_(std::move(description)), what_(description_.toStdString())
{
}

MultipartFormDataBuilder::MultipartFormDataBuilder(QString boundary) : boundary_(std::move(boundary))
{
    // Example: "abc " fails only the trailing-space test, while "a b" passes.
    const bool valid = !boundary_.isEmpty() && boundary_.size() <= kMaximumBoundaryLength &&
                       !boundary_.endsWith(u' ') && std::all_of(boundary_.begin(), boundary_.end(), isBoundaryCharacter);
    if (!valid) {
        throw MultipartFormError(MultipartFormError::Kind::InvalidBoundary,
                                 QStringLiteral("The multipart boundary must be 1 to 70 letters, digits or "
                                                "'()+_,-./:=? characters and must not end in a space."));
    }
}

void MultipartFormDataBuilder::checkHeaderText(const QString& what, const QString& text, bool allowQuote) const
{
    if (text.contains(u'\r') || text.contains(u'\n') || (!allowQuote && text.contains(u'"'))) {
        throw MultipartFormError(MultipartFormError::Kind::InvalidHeaderText,
                                 allowQuote ? QStringLiteral("A multipart %1 must not contain a line break.").arg(what)
                                            : QStringLiteral("A multipart %1 must not contain a line break or a "
                                                             "double quote.").arg(what));
    }
}

void MultipartFormDataBuilder::checkContent(const QString& name, const QByteArray& content) const
{
    // This compares raw bytes with the UTF-8 boundary anywhere in the payload, not only after a
    // line break, so the boundary "X" refuses any value that contains an X.
    if (content.contains(boundary_.toUtf8())) {
        throw MultipartFormError(MultipartFormError::Kind::BoundaryInContent,
                                 QStringLiteral("The contents of the multipart part \"%1\" contain the boundary.")
                                     .arg(name));
    }
}

void MultipartFormDataBuilder::addFile(const QString& name, const QString& fileName, const QString& contentType,
                                       const QUrl& fileURL)
{
    // A URL that is not a local file gives an empty path, so the open fails and FileSystemError is
    // thrown.
    const QString path = fileURL.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()), path);
    const QByteArray contents = file.readAll();
    // readAll returns whatever it read even after a read error, so the error state is checked
    // separately to avoid sending a truncated file.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()), path);
    addFileData(name, fileName, contentType, contents);
}

void MultipartFormDataBuilder::addFileData(const QString& name, const QString& fileName, const QString& contentType,
                                           const QByteArray& contents)
{
    checkHeaderText(QStringLiteral("part name"), name);
    checkHeaderText(QStringLiteral("file name"), fileName);
    // The content type is not written between quotes, so a double quote is allowed in it.
    checkHeaderText(QStringLiteral("content type"), contentType, true);
    checkContent(name, contents);
    // Every check runs before this point, so a throw from any of them leaves body_ unchanged.
    body_ += QStringLiteral("--%1\r\nContent-Disposition: form-data; name=\"%2\"; filename=\"%3\"\r\n"
                            "Content-Type: %4\r\n\r\n")
                 .arg(boundary_, name, fileName, contentType)
                 .toUtf8();
    body_ += contents;
    body_ += "\r\n";
}

void MultipartFormDataBuilder::addField(const QString& name, const QString& value)
{
    checkHeaderText(QStringLiteral("field name"), name);
    const QByteArray bytes = value.toUtf8();
    checkContent(name, bytes);
    body_ += QStringLiteral("--%1\r\nContent-Disposition: form-data; name=\"%2\"\r\n\r\n").arg(boundary_, name).toUtf8();
    body_ += bytes;
    body_ += "\r\n";
}

QByteArray MultipartFormDataBuilder::finish() const
{
    return body_ + QStringLiteral("--%1--\r\n").arg(boundary_).toUtf8();
}

}  // namespace ondral
