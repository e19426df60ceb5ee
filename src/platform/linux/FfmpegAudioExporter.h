#pragma once

#include "platform/AudioExporter.h"

namespace ondral::platform {

// Decodes any audio file FFmpeg reads (WAV, MP3, M4A, AIFF, CAF, ...) and
// writes AAC 16000 Hz mono 32000 bit/s into an M4A with its index at the front.
class FfmpegAudioExporter final : public AudioExporter {
public:
    Result exportToM4a(const QString& inputPath, const QString& outputPath, const Metadata& metadata,
                       const CancelCheck& isCancelled) override;
};

}  // namespace ondral::platform
