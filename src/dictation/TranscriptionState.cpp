/*
 * Builds the coordinator's state values and compares them. failed() reads the error's description
 * and recovery suggestion once, when the state is made, by rethrowing the stored exception.
 * operator== then compares only those captured descriptions or the results' text, so it never
 * looks at the errors' types or the results' ids.
 */
#include "dictation/TranscriptionState.h"

#include "audio/AudioRecorderError.h"
#include "core/HTTPError.h"
#include "dictation/TranscriptionError.h"

namespace ondral {

namespace {

std::optional<QString> recoverySuggestionOf(std::exception_ptr error)
{
    try {
        // Rethrowing is the only way to learn what an exception_ptr holds. Only these two error
        // types carry a suggestion; any other yields nullopt.
        std::rethrow_exception(error);
    } catch (const TranscriptionError& e) {
        return e.recoverySuggestion();
    } catch (const AudioRecorderError& e) {
        return e.recoverySuggestion();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

TranscriptionState TranscriptionState::completed(TranscriptionResult result)
{
    TranscriptionState state(Kind::Completed);
    state.result_ = std::move(result);
    return state;
}

TranscriptionState TranscriptionState::failed(std::exception_ptr error)
{
    TranscriptionState state(Kind::Failed);
    if (!error)
        error = std::make_exception_ptr(std::runtime_error("Unknown error"));
    state.error_ = error;
    state.errorDescription_ = ondral::errorDescription(error);
    state.recoverySuggestion_ = recoverySuggestionOf(error);
    return state;
}

bool TranscriptionState::isInProgress() const
{
    return kind_ == Kind::Recording || kind_ == Kind::Processing || kind_ == Kind::Transcribing;
}

QString TranscriptionState::caseName() const
{
    switch (kind_) {
    case Kind::Idle:
        return QStringLiteral("idle");
    case Kind::Recording:
        return QStringLiteral("recording");
    case Kind::Processing:
        return QStringLiteral("processing");
    case Kind::Transcribing:
        return QStringLiteral("transcribing");
    case Kind::Completed:
        return QStringLiteral("completed");
    case Kind::Failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the six enumerators, and then the name is empty.
    return {};
}

bool operator==(const TranscriptionState& a, const TranscriptionState& b)
{
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case TranscriptionState::Kind::Completed:
        // Only completed() makes a Completed state and it always sets the result, so both results
        // exist here. Two results with the same text but different ids or timings compare equal.
        return a.result_->text().content() == b.result_->text().content();
    case TranscriptionState::Kind::Failed:
        return a.errorDescription_ == b.errorDescription_;
    default:
        return true;
    }
}

}  // namespace ondral
