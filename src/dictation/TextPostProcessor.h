#pragma once

#include <QFuture>
#include <QString>

namespace ondral {

// One text-to-text step between the transcription and the preset step.
// Called on the main thread; the future finishes on the main thread with the
// new text, or fails with the step's error (an exception in the future).
class TextPostProcessor {
public:
    virtual ~TextPostProcessor() = default;
    virtual QFuture<QString> process(const QString& text) = 0;
};

}  // namespace ondral
