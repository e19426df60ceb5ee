#pragma once

#include <QString>

#include <array>
#include <optional>

namespace ondral {

// Which floating transcription window the overlay shows.
enum class InterfaceStyle { Hud, Compact };

QString rawValue(InterfaceStyle style);
QString description(InterfaceStyle style);  // "Full", "Compact"
std::optional<InterfaceStyle> interfaceStyleFromRawValue(const QString& raw);
const std::array<InterfaceStyle, 2>& allInterfaceStyles();
// How every reader interprets the stored text: only exactly "compact" is compact.
InterfaceStyle interfaceStyleFromStored(const QString& stored);

// The language chosen for transcription, by its code.
enum class TranscriptionLanguage { Auto, English, Spanish, French, German, Italian, Portuguese, Dutch, Russian, Chinese, Japanese, Korean };

QString code(TranscriptionLanguage language);
QString displayName(TranscriptionLanguage language);
QString description(TranscriptionLanguage language);  // the display name
QString icon(TranscriptionLanguage language);         // a symbol name
std::optional<TranscriptionLanguage> transcriptionLanguageFromCode(const QString& code);
const std::array<TranscriptionLanguage, 12>& allTranscriptionLanguages();

}  // namespace ondral
