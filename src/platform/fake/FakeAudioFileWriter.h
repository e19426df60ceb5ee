#pragma once

#include "platform/AudioFileWriter.h"

#include <optional>
#include <vector>

namespace ondral::platform::fake {

// Writers that store the raw PCM they are given, so tests can see what
// reached the file. Failures and the finished file's size can be scripted.
class FakeAudioFileWriterFactory final : public AudioFileWriterFactory {
public:
    // What one writer saw.
    struct Record {
        QString path;
        AudioEncoderSettings settings;
        qint64 bytesAppended = 0;
        int appends = 0;
        bool finished = false;
        bool cancelled = false;
    };

    std::unique_ptr<AudioFileWriter> create(const QString& path, const AudioEncoderSettings& settings) override;

    const Record& last() const { return records_.back(); }
    std::size_t created() const { return records_.size(); }

    std::optional<QString> createFailure;  // create() throws with this text
    AudioWriterError::Cause createFailureCause = AudioWriterError::Cause::Other;
    std::optional<QString> finishFailure;  // finish() throws with this text
    std::optional<qint64> finishedFileSize;  // finish() grows or shrinks the file to this size
    // An append beyond this many bytes is not taken, as on a disk that filled
    // up: the writer is full, and finish() completes what it took.
    std::optional<qint64> roomOnDisk;
    // An append beyond roomOnDisk fails instead, and then finish() with this
    // failure, as when a write breaks the file.
    std::optional<AudioWriterError> writeFailure;

private:
    friend class FakeAudioFileWriter;
    std::vector<Record> records_;
};

}  // namespace ondral::platform::fake
