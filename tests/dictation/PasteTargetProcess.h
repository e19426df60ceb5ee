#pragma once

// Drives ondral_paste_target, a text field in an X client of its own that a
// paste goes into (see PasteTarget.cpp). The test target defines
// ONDRAL_PASTE_TARGET as the program's path.

#include "support/EventLoop.h"

#include <QMap>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace ondral::test {

// The helper program with its text field, spoken to line by line.
class PasteTarget {
public:
    explicit PasteTarget(const QStringList& arguments = {})
    {
        process_.setProgram(QStringLiteral(ONDRAL_PASTE_TARGET));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("text ")))
                    text_ = QString::fromUtf8(QByteArray::fromBase64(line.mid(5).toLatin1()));
                else
                    lines_ << line;
            }
        });
        process_.start();
    }

    ~PasteTarget()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill();
    }

    void send(const char* command) { process_.write(QByteArray(command) + '\n'); }

    // The next line it prints (other than a text report).
    std::optional<QString> next()
    {
        if (!test::waitUntil([&] { return !lines_.isEmpty() || process_.state() == QProcess::NotRunning; }))
            return std::nullopt;
        if (lines_.isEmpty())
            return std::nullopt;
        return lines_.takeFirst();
    }

    // What it reads from the clipboard now, by format.
    QMap<QString, QByteArray> readClipboard()
    {
        send("read-clipboard");
        QMap<QString, QByteArray> formats;
        for (auto line = next(); line && *line != QStringLiteral("end"); line = next()) {
            const QStringList parts = line->split(QLatin1Char(' '));  // "clipboard <format> <base64>"
            formats.insert(parts.value(1), QByteArray::fromBase64(parts.value(2).toLatin1()));
        }
        return formats;
    }

    // The text the field holds once it is `expected`, or what it held at the timeout.
    QString waitForText(const QString& expected, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        test::waitUntil([&] { return text_ == expected; }, timeout);
        return text_;
    }

private:
    QProcess process_;
    QStringList lines_;
    QString text_;
};

}  // namespace ondral::test
