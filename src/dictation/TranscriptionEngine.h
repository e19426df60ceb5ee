#pragma once

#include "dictation/TranscriptionResult.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace ondral {

class AudioRecording;

// Turns a finished recording into text; the coordinator's one entry to
// transcription. Call on the main thread; the future finishes there.
//
// The future fails with:
// - TranscriptionEngineError: the service refused or could not be reached,
//   or its reply was an error or could not be read (see its descriptions);
// - FileSystemError: the audio could not be prepared or read;
// - DurationError, TranscriptionTextError: the reply's times or text are out
//   of range (an empty text after trimming, for instance);
// - MultipartFormError: the request could not be formed safely.
// Cancelling the future stops the conversion or transfer under way.
class TranscriptionEngine {
public:
    virtual ~TranscriptionEngine() = default;
    // `language`: the code of the language spoken, or none to have it detected.
    virtual QFuture<TranscriptionResult> transcribe(const AudioRecording& recording,
                                                    const std::optional<QString>& language) = 0;
};

}  // namespace ondral
