/*
 * Test writers made by FakeAudioFileWriterFactory. create() appends a Record and returns a writer
 * bound to it by index. The writer writes raw PCM to its file and updates that record as it
 * appends, finishes or is cancelled. Create, disk-room, write and finish failures come from the
 * factory's fields, which are read at each call.
 */
#include "platform/fake/FakeAudioFileWriter.h"

#include <QFile>

namespace ondral::platform::fake {

class FakeAudioFileWriter final : public AudioFileWriter {
public:
    // Creates the file at once, as the system's writer does.
    FakeAudioFileWriter(FakeAudioFileWriterFactory& factory, std::size_t index)
        : factory_(factory), index_(index), file_(record().path)
    {
        if (!file_.open(QIODevice::WriteOnly))
            throw AudioWriterError(file_.errorString().toStdString());
    }

    bool append(const QByteArray& pcm) override
    {
        if (closed_ || full_ || failure_)
            return false;
        // With roomOnDisk 1000, 800 bytes appended and a 300-byte buffer, 1100 > 1000, so none of
        // the buffer is written. The writer becomes full, or failed if writeFailure is set, and
        // refuses all later appends.
        if (factory_.roomOnDisk && record().bytesAppended + pcm.size() > *factory_.roomOnDisk) {
            if (factory_.writeFailure)
                failure_ = factory_.writeFailure;
            else
                full_ = true;
            return false;
        }
        file_.write(pcm);
        record().bytesAppended += pcm.size();
        ++record().appends;
        return true;
    }

    bool isFull() const override { return full_; }

    void finish() override
    {
        closed_ = true;
        file_.close();
        // Checked in order: a write failure, then a scripted finish failure, then a recording with
        // no appends. The file is closed before any of them throws.
        if (failure_)
            throw *failure_;
        if (factory_.finishFailure)
            throw AudioWriterError(factory_.finishFailure->toStdString());
        if (record().appends == 0) {
            // An empty recording leaves no file behind.
            QFile::remove(record().path);
            throw AudioWriterError("No audio was recorded");
        }
        if (factory_.finishedFileSize)
            QFile::resize(record().path, *factory_.finishedFileSize);
        record().finished = true;
    }

    void cancel() override
    {
        closed_ = true;
        file_.close();
        // Cancelling keeps the file on disk and never throws.
        record().cancelled = true;
    }

private:
    // The record is looked up by index at each use, because later create() calls can grow records_
    // and move its elements.
    FakeAudioFileWriterFactory::Record& record() const { return factory_.records_[index_]; }

    FakeAudioFileWriterFactory& factory_;
    std::size_t index_;
    QFile file_;
    bool closed_ = false;
    bool full_ = false;
    std::optional<AudioWriterError> failure_;
};

std::unique_ptr<AudioFileWriter> FakeAudioFileWriterFactory::create(const QString& path,
                                                                    const AudioEncoderSettings& settings)
{
    // Throws before a record is added, so created() does not count the attempt.
    if (createFailure)
        throw AudioWriterError(createFailure->toStdString(), createFailureCause);
    records_.push_back({path, settings});
    return std::make_unique<FakeAudioFileWriter>(*this, records_.size() - 1);
}

}  // namespace ondral::platform::fake
