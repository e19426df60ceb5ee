#include "dictation/VocabularyPostProcessor.h"

#include "audio/TranscriptionText.h"
#include "core/AppSettings.h"
#include "core/DeviceIdentifier.h"
#include "core/FutureWatch.h"
#include "core/HTTPClient.h"
#include "core/HTTPError.h"
#include "core/JsonDecoding.h"
#include "core/Logging.h"
#include "core/OrderedJson.h"
#include "core/ServiceConfig.h"
#include "platform/Workspace.h"
#include "platform/linux/X11Workspace.h"

#include <unicode/ubrk.h>

#include <vector>

namespace ondral {

namespace {

char32_t codePointAt(const QString& text, qsizetype index)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// A lower-cased text that remembers where each of its code points came from,
// so that a match found in it can be cut out of the original. Lower-casing
// may turn one code point into several (capital I with dot above).
struct LoweredText {
    QString text;
    // For each code unit of `text`, plus one for its end: the offset in the
    // source of the code point it came from, or -1 inside such a code point's
    // lower-cased form (where a cut would split a character).
    std::vector<qsizetype> sourceOffset;

    explicit LoweredText(const QString& source)
    {
        text.reserve(source.size());
        sourceOffset.reserve(source.size() + 1);
        for (qsizetype i = 0; i < source.size();) {
            const char32_t c = codePointAt(source, i);
            const qsizetype length = QChar::requiresSurrogates(c) ? 2 : 1;
            const QString lower = c < 0x80 ? QString(QChar(c)).toLower() : source.mid(i, length).toLower();
            for (qsizetype k = 0; k < lower.size(); ++k)
                sourceOffset.push_back(k == 0 ? i : -1);
            text += lower;
            i += length;
        }
        sourceOffset.push_back(source.size());
    }

    bool canCutAt(qsizetype offset) const { return sourceOffset[static_cast<size_t>(offset)] >= 0; }
    qsizetype source(qsizetype offset) const { return sourceOffset[static_cast<size_t>(offset)]; }
};

// Boundaries of user-perceived characters, made on first use.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(const QString& text) : text_(text) {}
    ~CharacterBoundaries()
    {
        if (iterator_)
            ubrk_close(iterator_);
    }
    CharacterBoundaries(const CharacterBoundaries&) = delete;
    CharacterBoundaries& operator=(const CharacterBoundaries&) = delete;

    // Where the character that ends at or spans `offset` starts; -1 when unknown.
    qsizetype startOfCharacterBefore(qsizetype offset)
    {
        if (!iterator_) {
            UErrorCode status = U_ZERO_ERROR;
            iterator_ = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text_.utf16()),
                                  static_cast<int32_t>(text_.size()), &status);
            if (U_FAILURE(status)) {
                iterator_ = nullptr;
                return -1;
            }
        }
        const int32_t start = ubrk_preceding(iterator_, static_cast<int32_t>(offset));
        return start == UBRK_DONE ? -1 : start;
    }

private:
    const QString& text_;
    UBreakIterator* iterator_ = nullptr;
};

// A match is a whole word when the characters around it do not begin with a
// word character. Before it, that is the first code point of the whole
// preceding character, so an emoji with a variation selector separates words.
bool isWholeWord(const QString& text, qsizetype start, qsizetype end, CharacterBoundaries& boundaries)
{
    if (start > 0) {
        qsizetype before = boundaries.startOfCharacterBefore(start);
        if (before < 0)
            before = start - 1;
        if (isWordCharacter(codePointAt(text, before)))
            return false;
    }
    return end >= text.size() || !isWordCharacter(codePointAt(text, end));
}

// The reply of "process-transcription"; "preset" is required but not used.
struct ProcessResponse {
    QString text;
    QString preset;

    static ProcessResponse fromJson(const QJsonObject& object)
    {
        return {json::requireString(object, QStringLiteral("text")), json::requireString(object, QStringLiteral("preset"))};
    }
};

QString composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

}  // namespace

VocabularyPostProcessor::VocabularyPostProcessor(AppSettings& settings, bool useBackend,
                                                 std::shared_ptr<HTTPClientProtocol> httpClient, QObject* parent)
    : VocabularyPostProcessor(settings, useBackend, std::move(httpClient), ServiceConfig::standard(),
                              DeviceIdentifier::standard(), platform::X11Workspace::standard(), parent)
{
}

VocabularyPostProcessor::VocabularyPostProcessor(AppSettings& settings, bool useBackend,
                                                 std::shared_ptr<HTTPClientProtocol> httpClient,
                                                 const ServiceConfig& config, const DeviceIdentifier& deviceIdentifier,
                                                 const platform::Workspace& workspace, QObject* parent)
    : QObject(parent), settings_(settings), useBackend_(useBackend), httpClient_(std::move(httpClient)),
      config_(config), deviceIdentifier_(deviceIdentifier), workspace_(workspace)
{
}

QFuture<QString> VocabularyPostProcessor::process(const QString& text)
{
    if (!settings_.vocabularyEnabled())
        return QtFuture::makeReadyFuture(text);
    return processWithBackend(text);
}

QFuture<QString> VocabularyPostProcessor::processWithBackend(const QString& text)
{
    if (!useBackend_ || !httpClient_)
        return localRulesFuture(text);
    const QUrl baseURL(config_.supabaseURL() + QStringLiteral("/functions/v1"));
    if (!baseURL.isValid() || baseURL.scheme().isEmpty()) {
        AppLogger::log(LogLevel::Warning, LogCategory::Transcription,
                       QStringLiteral("Invalid backend URL, falling back to local vocabulary processing"));
        return localRulesFuture(text);
    }
    const QString deviceId = deviceIdentifier_.current();
    const QByteArray body = json::OrderedObject()
                                .add(QStringLiteral("text"), text)
                                .add(QStringLiteral("preset"), QStringLiteral("vocabulary"))
                                .add(QStringLiteral("deviceId"), deviceId)
                                .toJson();
    const Endpoint endpoint(baseURL, QStringLiteral("process-transcription"), HTTPMethod::Post, std::nullopt,
                            HTTPHeaders{{QStringLiteral("x-device-id"), deviceId},
                                        {QStringLiteral("Content-Type"), QStringLiteral("application/json")}},
                            body, kTimeoutSeconds, std::nullopt);
    // Relayed without `this`: the step may be gone when the reply comes.
    return relayed<QString>(httpClient_->request<ProcessResponse>(endpoint),
                            [&settings = settings_, &workspace = workspace_, text](const QFuture<ProcessResponse>& reply) {
                                try {
                                    return TranscriptionText(reply.result().text).content();
                                } catch (...) {
                                    AppLogger::log(LogLevel::Warning, LogCategory::Transcription, [&] {
                                        return QStringLiteral("Backend vocabulary processing error: %1, using local fallback")
                                            .arg(logDescription(std::current_exception()));
                                    });
                                    return localRules(settings, workspace, text);
                                }
                            });
}

QFuture<QString> VocabularyPostProcessor::localRulesFuture(const QString& text) const
{
    try {
        return QtFuture::makeReadyFuture(applyLocalRules(text));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
}

QString VocabularyPostProcessor::applyLocalRules(const QString& text) const
{
    return localRules(settings_, workspace_, text);
}

QString VocabularyPostProcessor::localRules(const AppSettings& settings, const platform::Workspace& workspace,
                                            const QString& text)
{
    VocabularyRules rules;
    if (const auto application = workspace.frontmostApplicationIdentifier())
        rules = settings.vocabularyByBundleId().value(*application);
    rules += settings.vocabularyGlobal();
    if (rules.isEmpty())
        return text;

    QString result = text;
    for (const VocabularyRule& rule : rules) {
        if (rule.incorrect.isEmpty() || composed(rule.incorrect).toLower() == composed(rule.correct).toLower())
            continue;
        result = replaceWholeWord(result, rule.incorrect, rule.correct);
    }
    return TranscriptionText(result).content();
}

QString VocabularyPostProcessor::replaceWholeWord(const QString& text, const QString& term, const QString& replacement)
{
    const QString source = composed(text);
    const QString needle = LoweredText(composed(term)).text;
    // Lower-casing maps each code point on its own, so a text that does not
    // contain the term as a whole cannot contain it code point by code point.
    if (needle.isEmpty() || !source.toLower().contains(needle))
        return source;

    const LoweredText lowered(source);
    CharacterBoundaries boundaries(lowered.text);
    QString result;
    qsizetype copiedUntil = 0;  // in the source
    qsizetype searchFrom = 0;   // in the lowered text
    while (searchFrom < lowered.text.size()) {
        const qsizetype start = lowered.text.indexOf(needle, searchFrom);
        if (start < 0)
            break;
        const qsizetype end = start + needle.size();
        if (lowered.canCutAt(start) && lowered.canCutAt(end) && isWholeWord(lowered.text, start, end, boundaries)) {
            result += QStringView(source).sliced(copiedUntil, lowered.source(start) - copiedUntil);
            result += replacement;
            copiedUntil = lowered.source(end);
            searchFrom = end;
        } else {
            // Look again from just past the first code point, so that an overlapping occurrence is still found.
            searchFrom = start + (QChar::requiresSurrogates(codePointAt(lowered.text, start)) ? 2 : 1);
        }
    }
    result += QStringView(source).sliced(copiedUntil);
    return result;
}

}  // namespace ondral
