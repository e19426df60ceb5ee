/*
 * Test setup shared by the editor model and page tests: settings over in-memory defaults, a clock
 * and scheduler that move only when the test advances them, and a loopback HTTP stub as the
 * backend. environment() gives the model a service URL that it reads from serviceURL on each call,
 * so a test can change the URL between uploads. makeModel() builds the model over these members
 * and keeps it in `model`. texts() and stored() turn rule lists into "incorrect>correct" strings
 * so they can be compared.
 */
#pragma once

#include "core/AppSettings.h"
#include "core/HTTPClient.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "support/LoopbackHttpStub.h"
#include "vocabulary/VocabularyEditorModel.h"

#include <memory>

namespace ondral::test {

// Settings in memory, a manual clock and scheduler, and a backend on the
// loopback stub; `model` is made by makeModel() (the page makes its own).
struct VocabularyEditorFixture {
    static VocabularyRule rule(const char* incorrect, const char* correct)
    {
        return VocabularyRule{QUuid::createUuid(), QString::fromUtf8(incorrect), QString::fromUtf8(correct)};
    }

    VocabularySyncEnvironment environment()
    {
        // The lambda captures `this` and reads serviceURL each time it is called, not once when
        // the environment is built.
        return {[this] { return serviceURL; }, [] { return QStringLiteral("DEVICE-1"); },
                [] { return std::make_shared<HTTPClient>(); }};
    }

    VocabularyEditorModel& makeModel()
    {
        model = std::make_unique<VocabularyEditorModel>(settings, scheduler, clock, environment());
        return *model;
    }

    // The texts of rules, "incorrect>correct" each.
    template <typename Rules>
    static QStringList texts(const Rules& rules)
    {
        QStringList out;
        for (const auto& r : rules)
            out << r.incorrect + QLatin1Char('>') + r.correct;
        return out;
    }
    QStringList stored() const { return texts(settings.vocabularyGlobal()); }

    LoopbackHttpStub stub;
    // Members are initialised in declaration order, so stub exists before its URL is read here,
    // defaults and loginItems exist before settings, and clock exists before scheduler.
    QString serviceURL = stub.url().toString();
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    std::unique_ptr<VocabularyEditorModel> model;
};

}  // namespace ondral::test
