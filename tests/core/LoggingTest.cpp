/*
 * Checks AppLogger against a LogCapture sink that records each system-log write with its type,
 * subsystem, category and message, and can switch log types off. Levels map onto log types, and
 * messages are written unaltered. A message closure runs exactly once even when its level is
 * disabled. Loggers are created once per category and then reused. A Signpost interval logs a
 * begin and one end, and a repeated end logs an error.
 */
#include "core/Logging.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ondral;
using platform::LogType;

namespace {

class LoggingTest : public ::testing::Test {
protected:
    test::LogCapture sink;
};

TEST_F(LoggingTest, LevelsMapToTheSystemLogTypes)
{
    // Codes 3 and 4 both map to Error, and 5, 6 and the out-of-range 255 all map to Fault, so any
    // level cast from an integer still reaches a log type.
    const std::vector<std::pair<int, LogType>> table{
        {0, LogType::Debug}, {1, LogType::Info},  {2, LogType::Default}, {3, LogType::Error},
        {4, LogType::Error}, {5, LogType::Fault}, {6, LogType::Fault},   {255, LogType::Fault},
    };
    for (const auto& [code, type] : table) {
        SCOPED_TRACE(code);
        // Cleared per row so the size check sees only this row's single record.
        sink->clear();
        AppLogger::log(static_cast<LogLevel>(code), LogCategory::App, QStringLiteral("m"));
        ASSERT_EQ(sink->records().size(), 1u);
        EXPECT_EQ(sink->records().front().type, type);
    }
}

TEST_F(LoggingTest, MessagesAreWrittenWholeUnderTheSubsystemAndTheirCategory)
{
    // Format-like and markup-like pieces in the text show that the message is stored as given, not
    // read as a format string.
    const QString message = QStringLiteral("HTTPClient.request ✗ error=%{private}s <user text>");
    AppLogger::log(LogLevel::Error, LogCategory::Network, [&] { return message; });
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].subsystem, QStringLiteral("app.ondral"));
    EXPECT_EQ(records[0].category, QStringLiteral("network"));
    EXPECT_EQ(records[0].message, message);
}

TEST_F(LoggingTest, ADisabledLevelWritesNothingButStillProducesTheMessageOnce)
{
    sink->setEnabledTypes({LogType::Info, LogType::Error});
    int evaluations = 0;
    AppLogger::log(LogLevel::Debug, LogCategory::Audio, [&] {
        ++evaluations;
        return QStringLiteral("hidden");
    });
    EXPECT_EQ(evaluations, 1);
    EXPECT_TRUE(sink->records().empty());
}

TEST_F(LoggingTest, OneLoggerPerCategoryIsMadeAndKept)
{
    AppLogger::log(LogLevel::Info, LogCategory::Audio, QStringLiteral("a"));
    AppLogger::log(LogLevel::Info, LogCategory::Audio, QStringLiteral("b"));
    // Two writes to Audio create one logger; a later request returns that same handle, and only a
    // new category adds a second one.
    EXPECT_EQ(sink->loggersMade(), 1);
    EXPECT_EQ(AppLogger::logger(LogCategory::Audio), AppLogger::logger(LogCategory::Audio));
    AppLogger::log(LogLevel::Info, LogCategory::Ui, QStringLiteral("c"));
    EXPECT_EQ(sink->loggersMade(), 2);
    EXPECT_NE(AppLogger::logger(LogCategory::Audio), AppLogger::logger(LogCategory::Ui));
}

TEST(LogCategory, RawValuesInOrderAndExactLookup)
{
    QStringList raw;
    for (LogCategory c : allLogCategories())
        raw << rawValue(c);
    EXPECT_EQ(raw, (QStringList{"app", "audio", "recording", "transcription", "network", "model", "settings", "ui",
                                "updates", "performance"}));
    EXPECT_EQ(logCategoryFromRawValue(QStringLiteral("network")), LogCategory::Network);
    // The raw-value lookup is exact, so a different case or an empty string gives nothing.
    EXPECT_EQ(logCategoryFromRawValue(QStringLiteral("Network")), std::nullopt);
    EXPECT_EQ(logCategoryFromRawValue(QString()), std::nullopt);
}

TEST_F(LoggingTest, ASignpostIntervalEndsOnceAndReportsASecondEnd)
{
    const Signpost signpost(AppLogger::logger(LogCategory::Transcription), "Supabase.transcribe");
    const auto state = signpost.begin(QStringLiteral("begin"));
    EXPECT_TRUE(state.isOpen());
    signpost.end(state, QStringLiteral("ok"));
    EXPECT_FALSE(state.isOpen());
    signpost.end(state, QStringLiteral("ok again"));

    const QStringList messages = sink->messages(QStringLiteral("transcription"));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Supabase.transcribe")) && messages[0].endsWith(QStringLiteral("begin")));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("ok")));
    // A second end on a closed state writes one error message to the same category instead of
    // ending the interval again.
    EXPECT_EQ(messages[2], QStringLiteral("[Error] Interval already ended"));
}

TEST_F(LoggingTest, WithSignpostsDisabledBeginStillOpensAndEndEmitsNothing)
{
    sink->setEnabledTypes({LogType::Info});
    const Signpost signpost(AppLogger::logger(LogCategory::Transcription), "recording");
    const auto state = signpost.begin(QStringLiteral("start"));
    EXPECT_TRUE(state.isOpen());
    // With only Info enabled, end writes nothing and does not close the state, so a repeated end
    // is not reported either.
    signpost.end(state, QStringLiteral("complete"));
    signpost.end(state, QStringLiteral("complete"));
    EXPECT_TRUE(sink->records().empty());
    EXPECT_TRUE(state.isOpen());  // left as it was
}

}  // namespace
