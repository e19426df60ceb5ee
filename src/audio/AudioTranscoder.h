#pragma once

#include "audio/AudioPreprocessor.h"
#include "platform/AudioExporter.h"

namespace ondral {

// Re-encodes a recording into a compact M4A for upload (AAC 16000 Hz mono,
// index at the front, title "Ondral Recording" and software "Ondral"). The
// conversion runs on a worker thread. When it does not complete, its partial
// output is removed and the recording goes through the passthrough instead.
class AudioTranscoder {
public:
    static inline const QString kTitle = QStringLiteral("Ondral Recording");
    static inline const QString kSoftware = QStringLiteral("Ondral");

    // With the system's converter.
    AudioTranscoder();
    // The exporter must outlive every conversion started here.
    explicit AudioTranscoder(platform::AudioExporter& exporter);

    // Resolves to the converted file, or to the passthrough result when the
    // conversion failed; fails only when that passthrough fails
    // (FileSystemError). Cancelling the future stops the conversion.
    QFuture<EncodedAudio> transcode(const AudioRecording& recording) const;

private:
    platform::AudioExporter& exporter_;
};

}  // namespace ondral
