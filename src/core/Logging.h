#pragma once

#include "platform/LogSink.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ondral {

// The components' log categories; the raw value names the category in the system log.
enum class LogCategory { App, Audio, Recording, Transcription, Network, Model, Settings, Ui, Updates, Performance };

QString rawValue(LogCategory category);
// Exact, case-sensitive match of a raw value.
std::optional<LogCategory> logCategoryFromRawValue(const QString& raw);
const std::array<LogCategory, 10>& allLogCategories();

// Severity of a message, as a small code: 0 debug ... 5 fault; codes above 5 count as fault.
enum class LogLevel : std::uint8_t { Debug = 0, Info = 1, Notice = 2, Warning = 3, Error = 4, Fault = 5 };

platform::LogType logType(LogLevel level);

inline constexpr auto kLogSubsystem = "app.ondral";

// The application's one way to log. Any thread may log; the logger of each
// category is made once and kept for the life of the process.
class AppLogger {
public:
    // The message is produced once, on the calling thread, also when the level
    // is not enabled; it is written whole, as one unredacted string.
    template <typename MessageFn>
        requires std::is_invocable_r_v<QString, MessageFn>
    static void log(LogLevel level, LogCategory category, MessageFn&& message)
    {
        const std::shared_ptr<platform::Logger> target = logger(category);
        const QString text = std::forward<MessageFn>(message)();
        write(*target, level, text);
    }

    static void log(LogLevel level, LogCategory category, const QString& message)
    {
        write(*logger(category), level, message);
    }

    // The cached logger of a category.
    static std::shared_ptr<platform::Logger> logger(LogCategory category);

    // Replaces the sink (and empties the cache); the default writes to Qt's logging.
    static void setSink(std::shared_ptr<platform::LogSink> sink);

private:
    static void write(const platform::Logger& target, LogLevel level, const QString& message);
};

// A timed interval in the log: begin() opens it, end() closes it with the
// time it took. Ending an interval twice is reported in the log.
class Signpost {
public:
    class IntervalState {
    public:
        bool isOpen() const;
        std::uint64_t identifier() const;

    private:
        friend class Signpost;
        struct Shared;
        std::shared_ptr<Shared> shared_;
    };

    // A signpost that writes through a fresh logger of the transcription category.
    explicit Signpost(const char* name);
    Signpost(std::shared_ptr<platform::Logger> logger, const char* name);

    IntervalState begin(const QString& message) const;
    void end(const IntervalState& state, const QString& message) const;

    const char* name() const { return name_; }

private:
    std::shared_ptr<platform::Logger> logger_;
    const char* name_;
};

}  // namespace ondral
