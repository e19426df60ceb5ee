#pragma once

#include "settings/SectionPage.h"

namespace ondral {

class AppSettings;

// The "Transcription" page: the language (a menu of the twelve languages),
// the form of the text (punctuation, capitalization) and its processing
// (grammar correction, preset suggestions).
class TranscriptionSettingsSection : public SectionPage {
    Q_OBJECT
public:
    explicit TranscriptionSettingsSection(AppSettings& settings, QWidget* parent = nullptr);
};

}  // namespace ondral
