#pragma once

#include "platform/AudioExporter.h"

#include <QFile>
#include <QMutex>

namespace ondral::platform::fake {

// An export with a scripted outcome. A completed export writes `output` to the
// output path; a failed or cancelled one can leave `partialOutput` behind.
class FakeAudioExporter final : public AudioExporter {
public:
    Result exportToM4a(const QString& inputPath, const QString& outputPath, const Metadata& metadata,
                       const CancelCheck&) override
    {
        QMutexLocker lock(&mutex_);
        ++exports;
        lastInput = inputPath;
        lastOutput = outputPath;
        lastMetadata = metadata;
        const QByteArray content = result.status == Result::Status::Completed ? output : partialOutput;
        if (!content.isNull()) {
            QFile file(outputPath);
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
        return result;
    }

    Result result{Result::Status::Completed, std::nullopt};
    QByteArray output = QByteArray("exported");
    QByteArray partialOutput;  // null: a failed export writes nothing
    int exports = 0;
    QString lastInput;
    QString lastOutput;
    Metadata lastMetadata;

private:
    QMutex mutex_;
};

}  // namespace ondral::platform::fake
