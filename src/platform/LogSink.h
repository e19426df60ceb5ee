#pragma once

#include <QString>

#include <memory>

namespace ondral::platform {

// The system log's message types.
enum class LogType { Debug, Info, Default, Error, Fault };

// One logger of the system log: a subsystem and a category.
class Logger {
public:
    virtual ~Logger() = default;
    virtual bool isEnabled(LogType type) const = 0;
    // Writes the message whole and unredacted.
    virtual void write(LogType type, const QString& message) const = 0;
};

// Makes loggers; the application installs one process-wide.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual std::shared_ptr<Logger> makeLogger(const QString& subsystem, const QString& category) = 0;
};

// The Qt logging framework: the category "<subsystem>.<category>", so the
// usual QT_LOGGING_RULES switch categories and types on and off.
class QtLogSink final : public LogSink {
public:
    std::shared_ptr<Logger> makeLogger(const QString& subsystem, const QString& category) override;
};

}  // namespace ondral::platform
