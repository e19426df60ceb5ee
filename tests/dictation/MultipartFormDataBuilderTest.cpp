/*
 * Tests MultipartFormDataBuilder, which builds a multipart/form-data body for a fixed boundary.
 * body() holds the parts added so far. finish() returns that body plus the closing delimiter
 * without changing it, so more parts can follow. Adding a part throws MultipartFormError if header
 * text holds a quote or a line break, or if the content holds the boundary. The constructor throws
 * InvalidBoundary for a bad boundary, and an unreadable file throws FileSystemError. Every refusal
 * leaves the body unchanged.
 */
#include "audio/FileSystemError.h"
#include "dictation/MultipartFormDataBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using Kind = MultipartFormError::Kind;

namespace {

const QString kBoundary = "Boundary-6F9619FF-8B86-D011-B42D-00C04FC964FF";

class MultipartFormDataBuilderTest : public ::testing::Test {
protected:
    // Writes the file and returns its URL; the QFile closes on return, so the data is on disk
    // before the builder reads it. EXPECT is used because ASSERT cannot be used in a function that
    // returns a value.
    QUrl file(const QString& name, const QByteArray& contents) const
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
        return QUrl::fromLocalFile(f.fileName());
    }

    QTemporaryDir dir;
    MultipartFormDataBuilder builder{kBoundary};
};

TEST_F(MultipartFormDataBuilderTest, PartsAreWrittenInTheFormDataLayout)
{
    // With no parts, finish() gives only the closing line: 2 dashes + a 45-character boundary + 2
    // dashes + CRLF = 51 bytes.
    EXPECT_EQ(builder.finish(), "--" + kBoundary.toUtf8() + "--\r\n");
    EXPECT_EQ(builder.finish().size(), 51);

    // File bytes, including NUL and CRLF, are copied raw.
    builder.addFile("audio", "clip.m4a", "audio/m4a", file("clip.m4a", QByteArray("\x00\x01\r\n", 4)));
    builder.addField("provider", "openai");
    builder.addField("language", "");
    builder.addField("note", "zwei\r\nZeilen äö");
    builder.addFile("empty", "empty.m4a", "audio/m4a", file("empty.m4a", {}));
    // "@" stands for the boundary and is replaced below. Each part ends with CRLF before the next
    // delimiter, an empty value leaves a blank line, non-ASCII text is encoded as UTF-8, and an
    // empty file yields an empty content section.
    const QByteArray expected = QByteArray(
        "--@\r\n"
        "Content-Disposition: form-data; name=\"audio\"; filename=\"clip.m4a\"\r\n"
        "Content-Type: audio/m4a\r\n"
        "\r\n") + QByteArray("\x00\x01\r\n", 4) + "\r\n"
        "--@\r\n"
        "Content-Disposition: form-data; name=\"provider\"\r\n"
        "\r\n"
        "openai\r\n"
        "--@\r\n"
        "Content-Disposition: form-data; name=\"language\"\r\n"
        "\r\n"
        "\r\n"
        "--@\r\n"
        "Content-Disposition: form-data; name=\"note\"\r\n"
        "\r\n"
        "zwei\r\nZeilen \xc3\xa4\xc3\xb6\r\n"
        "--@\r\n"
        "Content-Disposition: form-data; name=\"empty\"; filename=\"empty.m4a\"\r\n"
        "Content-Type: audio/m4a\r\n"
        "\r\n"
        "\r\n"
        "--@--\r\n";
    QByteArray golden = expected;
    golden.replace("@", kBoundary.toUtf8());
    EXPECT_EQ(builder.finish(), golden);
    // The body is exactly the finished output minus its 51-byte closing line.
    EXPECT_EQ(builder.body(), golden.chopped(51));
    // 47 is the 2 dashes plus the 45-character boundary.
    EXPECT_EQ(builder.body().indexOf("\r\n"), 47);  // an opening line is 49 bytes with its CRLF

    // finish() leaves the body alone; a later part comes before the next closing line.
    EXPECT_EQ(builder.finish(), builder.finish());
    builder.addField("model", "whisper-1");
    EXPECT_TRUE(builder.finish().endsWith("whisper-1\r\n--" + kBoundary.toUtf8() + "--\r\n"));
}

TEST_F(MultipartFormDataBuilderTest, InputThatWouldCorruptTheBodyIsRefused)
{
    builder.addField("provider", "openai");
    const QByteArray before = builder.body();
    const QUrl clip = file("clip.m4a", "audio");
    // The boundary sits in the middle of other bytes, yet the file must still be refused.
    const QUrl holdsBoundary = file("b.m4a", "xx--" + kBoundary.toUtf8() + "xx");
    struct Case {
        const char* name;
        std::function<void()> add;
        Kind kind;
    };
    // A quote or line break is refused in any header text. The full boundary is refused in any
    // value or file content.
    const std::vector<Case> table{
        {"quote in a field name", [&] { builder.addField("a\"b", "v"); }, Kind::InvalidHeaderText},
        {"CR in a field name", [&] { builder.addField("a\rb", "v"); }, Kind::InvalidHeaderText},
        {"LF in a part name", [&] { builder.addFile("a\nb", "f.m4a", "audio/m4a", clip); }, Kind::InvalidHeaderText},
        {"quote in a file name", [&] { builder.addFile("audio", "f\".m4a", "audio/m4a", clip); }, Kind::InvalidHeaderText},
        {"LF in a file name", [&] { builder.addFile("audio", "f\n.m4a", "audio/m4a", clip); }, Kind::InvalidHeaderText},
        {"CRLF in a content type",
         [&] { builder.addFile("audio", "f.m4a", "audio/m4a\r\nX-Injected: 1", clip); }, Kind::InvalidHeaderText},
        {"boundary in a value", [&] { builder.addField("language", "en\r\n--" + kBoundary + "--"); },
         Kind::BoundaryInContent},
        {"boundary in a file", [&] { builder.addFile("audio", "b.m4a", "audio/m4a", holdsBoundary); },
         Kind::BoundaryInContent},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        try {
            c.add();
            ADD_FAILURE() << "accepted";
        } catch (const MultipartFormError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_FALSE(e.description().isEmpty());
        }
        // Each refused add leaves the body exactly as it was before.
        EXPECT_EQ(builder.body(), before);
    }

    // A quote is fine in a content type's parameter, line breaks in a value.
    builder.addFile("audio", "f.m4a", "audio/mp4; codecs=\"mp4a.40.2\"", clip);
    // "--Boundary-" is only a prefix of the boundary, so it is accepted.
    builder.addField("note", "line\r\n--Boundary-");
}

TEST_F(MultipartFormDataBuilderTest, OnlyAValidBoundaryIsTaken)
{
    // Refused: empty, 71 characters, a line break, a quote, a trailing space and a semicolon.
    // Accepted below: 70 characters, an inner space and the characters '()+_,-./:=?.
    for (const QString& boundary : {QString(), QString(71, u'a'), QString("a\r\nb"), QString("a\"b"), QString("ab "),
                                    QString("ab;c")}) {
        SCOPED_TRACE(boundary.toStdString());
        try {
            MultipartFormDataBuilder refused(boundary);
            ADD_FAILURE() << "accepted";
        } catch (const MultipartFormError& e) {
            EXPECT_EQ(e.kind(), Kind::InvalidBoundary);
        }
    }
    EXPECT_NO_THROW(MultipartFormDataBuilder(QString(70, u'a')));
    EXPECT_NO_THROW(MultipartFormDataBuilder("simple boundary'()+_,-./:=?"));
}

TEST_F(MultipartFormDataBuilderTest, AnUnreadableFileIsAFileSystemErrorAndAddsNothing)
{
    // The file is never created, so reading it fails.
    const QString missing = dir.filePath("missing.m4a");
    try {
        builder.addFile("audio", "missing.m4a", "audio/m4a", QUrl::fromLocalFile(missing));
        ADD_FAILURE() << "a missing file was read";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.path(), missing);
        // The error's description names the path that failed.
        EXPECT_TRUE(e.errorDescription().contains(missing));
    }
    // A failed file read adds nothing, not even the part's header lines.
    EXPECT_TRUE(builder.body().isEmpty());
}

}  // namespace
