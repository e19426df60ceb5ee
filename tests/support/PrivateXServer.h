#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace ondral::test {

// An X server of the test's own (Xvfb with `arguments` added), for what the
// test services' shared display must not be used for. It picks a free
// display number itself and is gone with the object.
class PrivateXServer {
public:
    // Whether Xvfb is installed (scripts/install-deps.sh installs it).
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    explicit PrivateXServer(const QStringList& arguments = {})
    {
        // The server writes the display number it chose to standard output.
        server_.start(QStringLiteral("Xvfb"), QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")} +
                                arguments);
        QByteArray number;
        for (int i = 0; i < 100 && server_.state() != QProcess::NotRunning && !number.contains('\n'); ++i) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        if (number.contains('\n'))
            display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        else
            problem_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
    }

    ~PrivateXServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(3000);
        }
    }

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":<number>", or empty when it did not start.
    const QString& display() const { return display_; }
    // Why it did not start.
    const QString& problem() const { return problem_; }

private:
    QProcess server_;
    QString display_;
    QString problem_;
};

}  // namespace ondral::test
