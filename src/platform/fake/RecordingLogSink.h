#pragma once

#include "platform/LogSink.h"

#include <QMutex>
#include <QStringList>

#include <set>
#include <vector>

namespace ondral::platform::fake {

// Keeps every written message; which types count as enabled is up to the test.
class RecordingLogSink final : public LogSink {
public:
    struct Record {
        QString subsystem;
        QString category;
        LogType type;
        QString message;
    };

    std::shared_ptr<Logger> makeLogger(const QString& subsystem, const QString& category) override;

    void setEnabledTypes(std::set<LogType> types);
    std::vector<Record> records() const;
    // The messages of one category, in order.
    QStringList messages(const QString& category = {}) const;
    int loggersMade() const;
    void clear();

private:
    friend class RecordingLogger;
    mutable QMutex mutex_;
    std::set<LogType> enabled_{LogType::Debug, LogType::Info, LogType::Default, LogType::Error, LogType::Fault};
    std::vector<Record> records_;
    int loggersMade_ = 0;
};

}  // namespace ondral::platform::fake
