#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <string>

namespace ondral {

// Input that would make a multipart body ambiguous. The builder refuses it
// instead of writing a body the server would read differently.
class MultipartFormError : public std::exception {
public:
    enum class Kind {
        InvalidBoundary,    // not 1 to 70 characters of the boundary alphabet
        InvalidHeaderText,  // CR, LF or (in a name or file name) a double quote
        BoundaryInContent,  // a value or a file holds the boundary text
    };

    MultipartFormError(Kind kind, QString description);

    Kind kind() const { return kind_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    QString description_;
    std::string what_;
};

// Assembles a multipart/form-data body: each part opened by "--<boundary>",
// closed by "--<boundary>--". Text is written as UTF-8; CRLF ends each line.
//
//   --B\r\nContent-Disposition: form-data; name="N"\r\n\r\nVALUE\r\n
//   --B\r\nContent-Disposition: form-data; name="N"; filename="F"\r\nContent-Type: T\r\n\r\nBYTES\r\n
//   --B--\r\n
//
// Names and file names go between double quotes unescaped, so they must hold
// no CR, LF or double quote; a content type no CR or LF; and no value or file
// may contain the boundary. Input that breaks these rules is refused with
// MultipartFormError and the body stays as it was.
class MultipartFormDataBuilder {
public:
    // Throws MultipartFormError::InvalidBoundary.
    explicit MultipartFormDataBuilder(QString boundary);

    const QString& boundary() const { return boundary_; }
    // The parts added so far, without the closing line.
    const QByteArray& body() const { return body_; }

    // Appends the file's bytes, read whole, as a part. Throws FileSystemError
    // when the file cannot be read, MultipartFormError for refused input.
    void addFile(const QString& name, const QString& fileName, const QString& contentType, const QUrl& fileURL);
    // Appends a text field. Throws MultipartFormError for refused input.
    void addField(const QString& name, const QString& value);

    // The body followed by the closing line; the builder is unchanged, so
    // parts added later come before the closing line of the next finish().
    QByteArray finish() const;

private:
    void addFileData(const QString& name, const QString& fileName, const QString& contentType,
                     const QByteArray& contents);
    void checkHeaderText(const QString& what, const QString& text, bool allowQuote = false) const;
    void checkContent(const QString& name, const QByteArray& content) const;

    QString boundary_;
    QByteArray body_;
};

}  // namespace ondral
