/*
 * Backs the application logger and the signposts. One process-wide cache, guarded by a single
 * mutex, holds the current sink and one logger per category. AppLogger::logger fills the cache
 * lazily, and setSink swaps the sink and empties it. Levels map to the platform's log types and
 * are written only when the target logger reports that type enabled. Signposts write debug lines
 * around a timed interval, and copies of an interval share its state so that it ends once.
 */
#include "core/Logging.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>

namespace ondral {

namespace {

// Must follow the LogCategory declaration order, since rawValue indexes this array by the
// category's numeric value.
constexpr std::array<const char*, 10> kCategoryNames{"app",      "audio",    "recording", "transcription", "network",
                                                     "model",    "settings", "ui",        "updates",       "performance"};

// The logger cache and its sink; every access holds the mutex.
struct LoggerCache {
    QMutex mutex;
    std::shared_ptr<platform::LogSink> sink = std::make_shared<platform::QtLogSink>();
    QHash<int, std::shared_ptr<platform::Logger>> loggers;
};

LoggerCache& cache()
{
    // Created on first use; every reader and writer of its members locks the mutex first.
    static LoggerCache instance;
    return instance;
}

std::shared_ptr<platform::Logger> freshLogger(LogCategory category)
{
    LoggerCache& c = cache();
    QMutexLocker lock(&c.mutex);
    // Made under the lock because setSink may replace the sink concurrently. The logger is not
    // stored, so each call yields a new one.
    return c.sink->makeLogger(QString::fromLatin1(kLogSubsystem), rawValue(category));
}

}  // namespace

QString rawValue(LogCategory category)
{
    return QString::fromLatin1(kCategoryNames.at(static_cast<std::size_t>(category)));
}

std::optional<LogCategory> logCategoryFromRawValue(const QString& raw)
{
    for (LogCategory category : allLogCategories()) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

const std::array<LogCategory, 10>& allLogCategories()
{
    static const std::array<LogCategory, 10> all{LogCategory::App,      LogCategory::Audio,         LogCategory::Recording,
                                                 LogCategory::Transcription, LogCategory::Network, LogCategory::Model,
                                                 LogCategory::Settings, LogCategory::Ui,            LogCategory::Updates,
                                                 LogCategory::Performance};
    return all;
}

platform::LogType logType(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return platform::LogType::Debug;
    case LogLevel::Info:
        return platform::LogType::Info;
    case LogLevel::Notice:
        return platform::LogType::Default;
    case LogLevel::Warning:
    case LogLevel::Error:
        return platform::LogType::Error;
    case LogLevel::Fault:
        break;
    }
    // Fault, and any code above 5 cast into LogLevel, leaves the switch and lands here, so no
    // level goes unmapped.
    return platform::LogType::Fault;  // fault, and any code above it
}

std::shared_ptr<platform::Logger> AppLogger::logger(LogCategory category)
{
    LoggerCache& c = cache();
    QMutexLocker lock(&c.mutex);
    // operator[] inserts an empty slot for a category not seen before, and the next line fills it
    // once.
    auto& slot = c.loggers[static_cast<int>(category)];
    if (!slot)
        slot = c.sink->makeLogger(QString::fromLatin1(kLogSubsystem), rawValue(category));
    // The returned shared pointer keeps the logger alive for callers even after setSink clears the
    // cache.
    return slot;
}

void AppLogger::setSink(std::shared_ptr<platform::LogSink> sink)
{
    LoggerCache& c = cache();
    QMutexLocker lock(&c.mutex);
    c.sink = std::move(sink);
    c.loggers.clear();
}

void AppLogger::write(const platform::Logger& target, LogLevel level, const QString& message)
{
    const platform::LogType type = logType(level);
    if (target.isEnabled(type))
        target.write(type, message);
}

// Signposts ------------------------------------------------------------------

struct Signpost::IntervalState::Shared {
    std::uint64_t identifier = 0;
    std::chrono::steady_clock::time_point began;
    // Atomic because copies of an IntervalState share this state and may be ended from different
    // threads.
    std::atomic<bool> ended{false};
};

bool Signpost::IntervalState::isOpen() const
{
    return shared_ && !shared_->ended.load();
}

std::uint64_t Signpost::IntervalState::identifier() const
{
    // A default-constructed state has no shared part and reports 0; issued identifiers start at 1.
    return shared_ ? shared_->identifier : 0;
}

Signpost::Signpost(const char* name) : Signpost(freshLogger(LogCategory::Transcription), name) {}

// Only the pointer to name is kept, so the text must outlive the signpost.
Signpost::Signpost(std::shared_ptr<platform::Logger> logger, const char* name) : logger_(std::move(logger)), name_(name) {}

Signpost::IntervalState Signpost::begin(const QString& message) const
{
    static std::atomic<std::uint64_t> nextIdentifier{1};
    IntervalState state;
    state.shared_ = std::make_shared<IntervalState::Shared>();
    state.shared_->identifier = nextIdentifier++;
    state.shared_->began = std::chrono::steady_clock::now();
    if (logger_->isEnabled(platform::LogType::Debug)) {
        logger_->write(platform::LogType::Debug, QStringLiteral("[signpost %1 #%2 begin] %3")
                                                     .arg(QString::fromLatin1(name_))
                                                     .arg(state.shared_->identifier)
                                                     .arg(message));
    }
    return state;
}

void Signpost::end(const IntervalState& state, const QString& message) const
{
    if (!state.shared_ || !logger_->isEnabled(platform::LogType::Debug))
        return;
    // exchange marks the interval ended and returns the previous flag, so only the first end
    // writes a duration; a later one logs the error line instead.
    if (state.shared_->ended.exchange(true)) {
        logger_->write(platform::LogType::Debug, QStringLiteral("[Error] Interval already ended"));
        return;
    }
    const auto elapsed = std::chrono::steady_clock::now() - state.shared_->began;
    // Elapsed steady-clock time in milliseconds, written with one decimal: 12.34 ms reads "12.3
    // ms".
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
    logger_->write(platform::LogType::Debug, QStringLiteral("[signpost %1 #%2 end %3 ms] %4")
                                                 .arg(QString::fromLatin1(name_))
                                                 .arg(state.shared_->identifier)
                                                 .arg(ms, 0, 'f', 1)
                                                 .arg(message));
}

}  // namespace ondral
