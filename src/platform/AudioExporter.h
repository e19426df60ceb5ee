#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ondral::platform {

// Re-encodes an audio file of any common format into an upload-ready M4A
// (AAC 16000 Hz mono 32000 bit/s, index at the front for streaming).
class AudioExporter {
public:
    struct Result {
        enum class Status { Completed, Failed, Cancelled };
        Status status = Status::Failed;
        std::optional<QString> error;  // why a failed export failed, when known
    };
    // Tags of the written file.
    struct Metadata {
        QString title;
        QString software;  // the application that wrote the file
        friend bool operator==(const Metadata&, const Metadata&) = default;
    };
    using CancelCheck = std::function<bool()>;

    virtual ~AudioExporter() = default;

    // Blocks the calling thread until the export has ended; call it on a worker.
    // Polls `isCancelled` while it runs. After a failure or cancellation the
    // output may be partial: the caller removes it.
    virtual Result exportToM4a(const QString& inputPath, const QString& outputPath, const Metadata& metadata,
                               const CancelCheck& isCancelled) = 0;
};

}  // namespace ondral::platform
