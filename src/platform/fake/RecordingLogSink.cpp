/*
 * Collects log records in memory. makeLogger() hands out loggers that hold a reference to the sink
 * and append to its records under the sink's mutex, so writes from several threads land in one
 * order. The sink must outlive every logger it made. Each accessor takes the same mutex, and
 * records() returns a copy.
 */
#include "platform/fake/RecordingLogSink.h"

#include <QMutexLocker>

namespace ondral::platform::fake {

class RecordingLogger final : public Logger {
public:
    RecordingLogger(RecordingLogSink& sink, QString subsystem, QString category)
        : sink_(sink), subsystem_(std::move(subsystem)), category_(std::move(category))
    {
    }

    bool isEnabled(LogType type) const override
    {
        QMutexLocker lock(&sink_.mutex_);
        // The enabled set is read at each call, so setEnabledTypes() also affects loggers made
        // earlier.
        return sink_.enabled_.count(type) > 0;
    }

    void write(LogType type, const QString& message) const override
    {
        QMutexLocker lock(&sink_.mutex_);
        // The message is kept whatever its type; filtering is left to callers that check
        // isEnabled().
        sink_.records_.push_back({subsystem_, category_, type, message});
    }

private:
    RecordingLogSink& sink_;
    QString subsystem_;
    QString category_;
};

std::shared_ptr<Logger> RecordingLogSink::makeLogger(const QString& subsystem, const QString& category)
{
    QMutexLocker lock(&mutex_);
    ++loggersMade_;
    return std::make_shared<RecordingLogger>(*this, subsystem, category);
}

void RecordingLogSink::setEnabledTypes(std::set<LogType> types)
{
    QMutexLocker lock(&mutex_);
    enabled_ = std::move(types);
}

std::vector<RecordingLogSink::Record> RecordingLogSink::records() const
{
    QMutexLocker lock(&mutex_);
    return records_;
}

QStringList RecordingLogSink::messages(const QString& category) const
{
    QMutexLocker lock(&mutex_);
    QStringList out;
    for (const Record& r : records_) {
        // An empty category matches every record.
        if (category.isEmpty() || r.category == category)
            out.append(r.message);
    }
    return out;
}

int RecordingLogSink::loggersMade() const
{
    QMutexLocker lock(&mutex_);
    return loggersMade_;
}

void RecordingLogSink::clear()
{
    QMutexLocker lock(&mutex_);
    // Only records are cleared; the logger count and enabled types stay.
    records_.clear();
}

}  // namespace ondral::platform::fake
