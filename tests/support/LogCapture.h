#pragma once

#include "core/Logging.h"
#include "platform/fake/RecordingLogSink.h"

#include <memory>

namespace ondral::test {

// Records the application's log for as long as it lives; `->` reaches the
// recording sink.
class LogCapture {
public:
    LogCapture() { AppLogger::setSink(sink_); }
    ~LogCapture() { AppLogger::setSink(std::make_shared<platform::QtLogSink>()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    platform::fake::RecordingLogSink* operator->() const { return sink_.get(); }
    QStringList transcriptionMessages() const { return sink_->messages(QStringLiteral("transcription")); }

private:
    std::shared_ptr<platform::fake::RecordingLogSink> sink_ = std::make_shared<platform::fake::RecordingLogSink>();
};

}  // namespace ondral::test
