// The multipart form builder with any boundary, part names, file names,
// content types, field values and file contents.
//
// What must hold: input the builder refuses breaks one of its rules and leaves
// the body as it was; every body it finishes reads, by the rules a server
// uses, as exactly the parts that were added, in order, with their names,
// file names, content types and bytes.

#include "FuzzSupport.h"

#include "dictation/MultipartFormDataBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

using ondral::MultipartFormDataBuilder;
using ondral::MultipartFormError;
using ondral::fuzz::check;
using ondral::fuzz::fail;

namespace {

struct Part {
    QString name;
    std::optional<QString> fileName;  // only for a file
    QString contentType;              // only for a file
    QByteArray contents;

    friend bool operator==(const Part&, const Part&) = default;
};

QString text(FuzzedDataProvider& input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(64));
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// The value of `parameter="..."` in a Content-Disposition line; quoted
// strings end at the next double quote, as browsers write them.
std::optional<QString> quotedParameter(const QByteArray& line, const QByteArray& parameter)
{
    const QByteArray start = "; " + parameter + "=\"";
    const qsizetype from = line.indexOf(start);
    if (from < 0)
        return std::nullopt;
    const qsizetype valueStart = from + start.size();
    const qsizetype end = line.indexOf('"', valueStart);
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(line.mid(valueStart, end - valueStart));
}

// Reads a multipart body as a server does: a part starts after each
// CRLF "--boundary" CRLF and ends at the next CRLF "--boundary"; the body
// ends with "--boundary--" CRLF.
std::vector<Part> readBody(const QByteArray& body, const QString& boundary)
{
    const QByteArray delimiter = "\r\n--" + boundary.toUtf8();
    const QByteArray all = "\r\n" + body;  // the first delimiter has no line break before it
    std::vector<Part> parts;
    qsizetype at = all.indexOf(delimiter);
    check(at == 0, "the body does not start with the boundary");
    while (true) {
        const qsizetype after = at + delimiter.size();
        if (all.mid(after) == "--\r\n")
            return parts;
        check(all.mid(after, 2) == "\r\n", "a boundary line holds more than the boundary");
        const qsizetype next = all.indexOf(delimiter, after);
        check(next >= 0, "a part has no end");
        const QByteArray part = all.mid(after + 2, next - after - 2);
        const qsizetype headersEnd = part.indexOf("\r\n\r\n");
        check(headersEnd >= 0, "a part has no end of its headers");
        Part read;
        read.contents = part.mid(headersEnd + 4);
        const QList<QByteArray> headers = part.left(headersEnd).split('\n');
        for (QByteArray header : headers) {
            if (header.endsWith('\r'))
                header.chop(1);
            if (header.startsWith("Content-Disposition: form-data")) {
                const std::optional<QString> name = quotedParameter(header, "name");
                check(name.has_value(), "a part has no name");
                read.name = *name;
                read.fileName = quotedParameter(header, "filename");
            } else if (header.startsWith("Content-Type: ")) {
                read.contentType = QString::fromUtf8(header.mid(14));
            } else {
                fail(QStringLiteral("a part has the unknown header line \"%1\"").arg(QString::fromUtf8(header)));
            }
        }
        parts.push_back(read);
        at = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir directory;
    static const QString filePath = directory.filePath(QStringLiteral("part"));

    FuzzedDataProvider input(data, size);
    const QString boundary = text(input);
    std::optional<MultipartFormDataBuilder> builder;
    try {
        builder.emplace(boundary);
    } catch (const MultipartFormError& e) {
        check(e.kind() == MultipartFormError::Kind::InvalidBoundary, "a boundary was refused for another reason");
        return 0;
    }

    std::vector<Part> added;
    while (input.remaining_bytes() > 0) {
        Part part;
        const bool isFile = input.ConsumeBool();
        part.name = text(input);
        if (isFile) {
            part.fileName = text(input);
            part.contentType = text(input);
        }
        part.contents = QByteArray::fromStdString(input.ConsumeRandomLengthString(256));
        if (!isFile)
            part.contents = QString::fromUtf8(part.contents).toUtf8();  // a field is text

        const QByteArray before = builder->body();
        try {
            if (isFile) {
                QFile file(filePath);
                check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(part.contents) == part.contents.size(),
                      "cannot write the part's file");
                file.close();
                builder->addFile(part.name, *part.fileName, part.contentType, QUrl::fromLocalFile(filePath));
            } else {
                builder->addField(part.name, QString::fromUtf8(part.contents));
            }
        } catch (const MultipartFormError& e) {
            check(builder->body() == before, "a refused part changed the body");
            const bool badHeader = part.name.contains(u'"') || hasLineBreak(part.name)
                || (part.fileName && (part.fileName->contains(u'"') || hasLineBreak(*part.fileName)))
                || hasLineBreak(part.contentType);
            const bool boundaryInside = part.contents.contains(boundary.toUtf8());
            if (e.kind() == MultipartFormError::Kind::InvalidHeaderText)
                check(badHeader, "a part was refused for its headers, which break no rule");
            else
                check(e.kind() == MultipartFormError::Kind::BoundaryInContent && boundaryInside && !badHeader,
                      "a part was refused for holding the boundary, which it does not, or for the wrong rule");
            continue;
        }
        added.push_back(part);
    }

    const std::vector<Part> read = readBody(builder->finish(), boundary);
    check(read.size() == added.size(), "the body holds another number of parts than were added");
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!(read[i] == added[i])) {
            fail(QStringLiteral("part %1 (\"%2\") reads back as \"%3\" with %4 bytes, not %5")
                     .arg(i)
                     .arg(added[i].name, read[i].name)
                     .arg(read[i].contents.size())
                     .arg(added[i].contents.size()));
        }
    }
    return 0;
}
