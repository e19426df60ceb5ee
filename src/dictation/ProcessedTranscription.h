#pragma once

#include "dictation/TranscriptionPreset.h"

#include <QString>

#include <optional>

namespace ondral {

// The result of a preset rewrite.
struct ProcessedTranscription {
    QString originalText;
    QString processedText;  // the text passed in when nothing was sent
    std::optional<TranscriptionPreset> preset;
    std::optional<QString> customPresetName;
    double processingTime = 0.0;  // seconds from the request to the decoded reply; 0 when nothing was sent

    friend bool operator==(const ProcessedTranscription&, const ProcessedTranscription&) = default;
};

}  // namespace ondral
