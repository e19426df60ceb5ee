#pragma once

#include "dictation/TextPostProcessor.h"

#include <QObject>

#include <exception>
#include <memory>

namespace ondral::platform {
class Workspace;
}

namespace ondral {

class AppSettings;
class DeviceIdentifier;
class HTTPClientProtocol;
class ServiceConfig;

// Corrects the words speech recognition gets wrong with the user's vocabulary
// rules. With "vocabularyEnabled" off the text passes untouched. Otherwise the
// backend's "process-transcription" function corrects it; whenever that
// cannot be asked or fails in any way, the rules are applied here: those
// stored for the front application first, then the global ones. Confined to
// the main thread.
class VocabularyPostProcessor : public QObject, public TextPostProcessor {
    Q_OBJECT
public:
    static constexpr double kTimeoutSeconds = 30.0;

    // With the standard backend configuration, device identifier and workspace.
    VocabularyPostProcessor(AppSettings& settings, bool useBackend, std::shared_ptr<HTTPClientProtocol> httpClient,
                            QObject* parent = nullptr);
    // Without `useBackend` the rules are applied here straight away.
    VocabularyPostProcessor(AppSettings& settings, bool useBackend, std::shared_ptr<HTTPClientProtocol> httpClient,
                            const ServiceConfig& config, const DeviceIdentifier& deviceIdentifier,
                            const platform::Workspace& workspace, QObject* parent = nullptr);

    // Fails only when the rules applied here leave a text that is empty or too
    // long (TranscriptionTextError).
    QFuture<QString> process(const QString& text) override;
    // The backend's correction, trimmed; the rules applied here when the
    // backend cannot be asked, fails, or answers with an empty or too long text.
    QFuture<QString> processWithBackend(const QString& text);

    // Every applicable rule as a whole-word replacement, in order, on the text
    // as the previous rule left it; rules with an empty term, or that change
    // nothing but letter case, are skipped. Without any rule the text comes back
    // as it is; otherwise trimmed. Throws TranscriptionTextError when the
    // result is empty or too long.
    QString applyLocalRules(const QString& text) const;

    // Replaces each whole-word, case-insensitive occurrence of `term` by
    // `replacement` as written. Letters, marks and numbers of any script are
    // word characters; everything else separates words. Texts are compared
    // in their composed (NFC) form, which is also the form returned.
    static QString replaceWholeWord(const QString& text, const QString& term, const QString& replacement);

private:
    static QString localRules(const AppSettings& settings, const platform::Workspace& workspace, const QString& text);
    QFuture<QString> localRulesFuture(const QString& text) const;

    AppSettings& settings_;
    const bool useBackend_;
    const std::shared_ptr<HTTPClientProtocol> httpClient_;
    const ServiceConfig& config_;
    const DeviceIdentifier& deviceIdentifier_;
    const platform::Workspace& workspace_;
};

}  // namespace ondral
