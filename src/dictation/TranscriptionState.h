#pragma once

#include "dictation/TranscriptionResult.h"

#include <QString>

#include <exception>
#include <optional>

namespace ondral {

// Where a dictation stands: the coordinator's observable state, shown by the
// menu and the overlays.
class TranscriptionState {
public:
    enum class Kind { Idle, Recording, Processing, Transcribing, Completed, Failed };

    // Idle.
    TranscriptionState() = default;
    static TranscriptionState idle() { return TranscriptionState(Kind::Idle); }
    static TranscriptionState recording() { return TranscriptionState(Kind::Recording); }
    static TranscriptionState processing() { return TranscriptionState(Kind::Processing); }
    static TranscriptionState transcribing() { return TranscriptionState(Kind::Transcribing); }
    static TranscriptionState completed(TranscriptionResult result);
    // Any error; a null one counts as an unknown error.
    static TranscriptionState failed(std::exception_ptr error);

    Kind kind() const { return kind_; }
    // Recording, processing or transcribing: a dictation is under way.
    bool isInProgress() const;
    // "idle", "recording", "processing", "transcribing", "completed", "failed".
    QString caseName() const;

    // Completed: the result.
    const std::optional<TranscriptionResult>& result() const { return result_; }
    // Failed: the error, its description and its recovery suggestion, if it has one.
    std::exception_ptr error() const { return error_; }
    const QString& errorDescription() const { return errorDescription_; }
    const std::optional<QString>& recoverySuggestion() const { return recoverySuggestion_; }

    // Completed states compare by their results' texts only, failed states by
    // their errors' descriptions only (whatever the errors' types).
    friend bool operator==(const TranscriptionState& a, const TranscriptionState& b);

private:
    explicit TranscriptionState(Kind kind) : kind_(kind) { }

    Kind kind_ = Kind::Idle;
    std::optional<TranscriptionResult> result_;
    std::exception_ptr error_;
    QString errorDescription_;
    std::optional<QString> recoverySuggestion_;
};

}  // namespace ondral
