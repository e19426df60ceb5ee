#pragma once

#include "platform/AudioFileWriter.h"

namespace ondral::platform {

// Recordings as AAC in M4A through FFmpeg, encoded while the audio arrives.
class FfmpegAudioFileWriterFactory final : public AudioFileWriterFactory {
public:
    std::unique_ptr<AudioFileWriter> create(const QString& path, const AudioEncoderSettings& settings) override;
};

}  // namespace ondral::platform
