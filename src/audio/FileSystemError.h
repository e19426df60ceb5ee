#pragma once

#include <QString>

#include <stdexcept>

namespace ondral {

// A file or folder operation failed; the text names the path and the reason.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& description, QString path)
        : std::runtime_error(description.toStdString()), path_(std::move(path))
    {
    }

    const QString& path() const { return path_; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    QString path_;
};

}  // namespace ondral
