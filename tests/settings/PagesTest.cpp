// The pages offscreen: what they show on a fresh installation, how they
// follow the settings, and their alerts.
#include "SettingsFixture.h"

#include "settings/AboutSettingsSection.h"
#include "settings/AdvancedSettingsSection.h"
#include "settings/AppearanceSettingsSection.h"
#include "settings/DevelopmentSettingsSection.h"
#include "settings/GeneralSettingsSection.h"
#include "settings/TranscriptionSettingsSection.h"

#include "overlay/CustomButtonStyle.h"

#include "SettingsKitUI/MenuPicker.h"
#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsRows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ondral;
using SettingsKitUI::SettingsToggle;

namespace {

// Helpers that find rows, switches, group titles and alert buttons by object name in a page built
// offscreen.
class SettingsPagesTest : public test::SettingsFixture {
protected:
    static SettingsToggle* toggle(const QWidget& page, const char* name)
    {
        // A missing row is recorded as a failure and null comes back.
        auto* row = page.findChild<SettingsToggle*>(QLatin1String(name));
        EXPECT_NE(row, nullptr) << name;
        return row;
    }
    // Reads the switch as shown, not the stored setting.
    static bool isOn(const QWidget& page, const char* name) { return toggle(page, name)->toggleSwitch()->isChecked(); }
    static QStringList groupTitles(const QWidget& page)
    {
        QStringList titles;
        // Titles come in the order findChildren yields the groups.
        for (const auto* group : page.findChildren<SettingsKitUI::SettingsGroup*>())
            titles << group->title();
        return titles;
    }
    static QPushButton* alertButton(QMessageBox* alert, const char* name)
    {
        // Null when there is no alert or no button of that name.
        return alert ? alert->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    // Lets a closed alert go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(SettingsPagesTest, AFreshInstallationShowsTheDefaults)
{
    const struct {
        const char* page;
        const char* toggle;
        bool on;
    } cases[] = {
        {"general", "launchAtLogin", false},
        {"general", "showInMenuBar", true},
        {"privacy", "restoreClipboardAfterPaste", true},
        {"privacy", "ephemeralAudioForCloud", false},
        {"transcription", "grammarCorrectionEnabled", false},
        {"audio", "pauseMediaDuringRecording", false},
        {"development", "debugMode", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        // Each page is built fresh and destroyed at the end of its pass, so no page sees another's
        // state.
        const std::unique_ptr<QWidget> page(builder.build(QString::fromLatin1(c.page)));
        EXPECT_EQ(isOn(*page, c.toggle), c.on);
    }
    const std::unique_ptr<QWidget> privacy(builder.build(QStringLiteral("privacy")));
    // The privacy page has exactly these two groups, in this order.
    EXPECT_EQ(groupTitles(*privacy), (QStringList{"Privacy & Security", "Cloud Providers"}));
}

// Settings that nothing reads are shown as not available: off and disabled,
// whatever is stored, with why in their description; the stored value is
// left as it is, so the settings file keeps loading as it did.
TEST_F(SettingsPagesTest, SettingsThatChangeNothingAreShownOffAndDisabledWithWhy)
{
    const struct {
        const char* page;
        const char* toggle;
        const char* why;
    } cases[] = {
        {"privacy", "crashReportingEnabled", "Ondral sends no crash reports"},
        {"transcription", "enablePunctuation", "the transcription service punctuates the text itself"},
        {"transcription", "enableCapitalization", "the transcription service capitalizes sentences itself"},
        {"transcription", "contextSuggestionsEnabled", "Ondral makes no preset suggestions"},
        {"audio", "enableNoiseReduction", "recordings are sent as the microphone captured them"},
    };
    // A stored true must still be shown as off.
    settings.setEnableNoiseReduction(true);  // stored on, as a settings file may hold it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        const QString key = QString::fromLatin1(c.toggle);
        // Taken before the page is built, to show that neither building nor clicking writes it.
        const QVariant stored = defaults.object(key);
        const std::unique_ptr<QWidget> page(builder.build(QString::fromLatin1(c.page)));
        SettingsToggle* row = toggle(*page, c.toggle);
        ASSERT_NE(row, nullptr);
        SettingsKitUI::ToggleSwitch* control = row->toggleSwitch();
        EXPECT_FALSE(control->isChecked());
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(row->descriptionLabel()->text(), QStringLiteral("Not available: ") + c.why);
        // Screen readers are given the same reason as the visible description.
        EXPECT_EQ(control->accessibleDescription(), row->descriptionLabel()->text());

        control->click();
        // Neither a click nor the space key turns a disabled switch on.
        QTest::keyClick(control, Qt::Key_Space);
        EXPECT_FALSE(control->isChecked());
        // Each of these keys has a value to compare against, so the check below cannot pass on two
        // empty values.
        EXPECT_TRUE(stored.isValid());
        EXPECT_EQ(defaults.object(key), stored) << "the stored value is left as it is";
    }
}

TEST_F(SettingsPagesTest, SwitchesWriteTheirSettingAndFollowChangesMadeElsewhere)
{
    const std::unique_ptr<QWidget> page(builder.build(QStringLiteral("general")));
    // The click writes the setting and posts once, like the binding.
    toggle(*page, "showInMenuBar")->toggleSwitch()->click();
    EXPECT_FALSE(settings.showInMenuBar());
    EXPECT_EQ(takePosted(), QStringList{"menuBarVisibilityChanged"});

    settings.setLaunchAtLogin(true);  // from the tray menu
    // A change made outside the page moves its switch.
    EXPECT_TRUE(isOn(*page, "launchAtLogin"));

    const std::unique_ptr<QWidget> development(builder.build(QStringLiteral("development")));
    toggle(*development, "debugMode")->toggleSwitch()->click();
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("debugMode")));
    toggle(*development, "debugMode")->toggleSwitch()->click();
    // Turning debug mode off leaves false in the store.
    EXPECT_EQ(defaults.storedObject(QStringLiteral("debugMode")), QVariant(false));
}

TEST_F(SettingsPagesTest, TheLanguageMenuListsTheTwelveLanguagesAndShowsAnUnknownCodeAsAutoDetect)
{
    // An unknown code, so the picker must fall back to Auto-detect.
    settings.setTranscriptionLanguage(QStringLiteral("tlh"));
    TranscriptionSettingsSection page(settings);
    auto* picker = page.findChild<SettingsKitUI::SettingsPickerCore*>(QStringLiteral("transcriptionLanguage"));
    ASSERT_NE(picker, nullptr);
    auto* menu = qobject_cast<SettingsKitUI::MenuPickerCore*>(picker->presentation());
    ASSERT_NE(menu, nullptr) << "a menu, whatever the environment's picker style";
    EXPECT_EQ(menu->count(), 12);
    EXPECT_EQ(menu->headerText(), QStringLiteral("Auto-detect"));
    // Showing the fallback leaves the stored code alone.
    EXPECT_EQ(settings.transcriptionLanguage(), QStringLiteral("tlh"));
    settings.setTranscriptionLanguage(QStringLiteral("ja"));
    // The header follows a change made outside the page.
    EXPECT_EQ(menu->headerText(), QStringLiteral("Japanese"));
}

TEST_F(SettingsPagesTest, AlwaysVisibleIsThereOnlyWhileTheCompactStyleIsStored)
{
    AppearanceSettingsSection page(settings, notifications, scheduler);
    auto* menu = qobject_cast<SettingsKitUI::MenuPickerCore*>(page.stylePicker()->presentation());
    ASSERT_NE(menu, nullptr);
    // A fresh installation shows the Full style and no always-visible row.
    EXPECT_EQ(menu->headerText(), QStringLiteral("Full"));
    EXPECT_FALSE(page.showsAlwaysVisible());
    settings.setInterfaceStyle(QStringLiteral("compact"));
    EXPECT_TRUE(page.showsAlwaysVisible());
    EXPECT_EQ(menu->headerText(), QStringLiteral("Compact"));
    // The row appears with its switch off, the flag's default.
    EXPECT_FALSE(page.alwaysVisibleToggle()->toggleSwitch()->isChecked());
    settings.setInterfaceStyle(QStringLiteral("Compact"));  // only the exact text counts
    EXPECT_FALSE(page.showsAlwaysVisible());
}

TEST_F(SettingsPagesTest, TheFeedbackButtonWaitsForTextAndTheFormShowsWhatHappened)
{
    AboutSettingsSection page(urls, scheduler, about);
    // Footer text comes from the fixture's about info, version 1.2.0 build 45.
    EXPECT_EQ(page.footer()->text(), QStringLiteral("Ondral v1.2.0 (45)"));
    EXPECT_FALSE(page.sendButton()->isEnabled());
    page.editor()->setPlainText(QStringLiteral("  \n "));
    // White space alone keeps the send button disabled.
    EXPECT_FALSE(page.sendButton()->isEnabled());
    page.editor()->setPlainText(QStringLiteral("Works well"));
    EXPECT_TRUE(page.sendButton()->isEnabled());

    urls.succeeds = false;
    page.sendButton()->click();
    EXPECT_FALSE(page.showsSentConfirmation());
    // A failed send shows the failure label and keeps the text.
    EXPECT_FALSE(page.feedbackFailureLabel()->isHidden());
    EXPECT_EQ(page.editor()->toPlainText(), QStringLiteral("Works well"));

    urls.succeeds = true;
    page.sendButton()->click();
    EXPECT_TRUE(page.showsSentConfirmation());
    EXPECT_TRUE(page.feedbackFailureLabel()->isHidden());
    scheduler.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(page.editor()->toPlainText().isEmpty());
    // Once the text is cleared the button disables itself again, as the editor is empty.
    EXPECT_FALSE(page.sendButton()->isEnabled());
    scheduler.advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(page.showsSentConfirmation());
}

TEST_F(SettingsPagesTest, ResetAsksFirstAndOnlyTheConfirmationResets)
{
    // Starts with showInMenuBar off, so the reset has something to restore.
    settings.setShowInMenuBar(false);
    AdvancedSettingsSection page(reset);
    // A scaled-down button, drawn at 0.8 of its size.
    EXPECT_DOUBLE_EQ(page.resetButton()->displayScale(), 0.8);

    page.resetButton()->click();
    QMessageBox* alert = page.resetConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), QStringLiteral("Reset All Settings?"));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("This will restore all settings to their default values.")));
    EXPECT_TRUE(alert->informativeText().endsWith(QStringLiteral("This action cannot be undone.")));
    EXPECT_EQ(alertButton(alert, "action")->text(), QStringLiteral("Reset"));
    EXPECT_EQ(alert->escapeButton(), alertButton(alert, "cancel"));
    EXPECT_EQ(alert->defaultButton(), alertButton(alert, "cancel")) << "Return does not confirm what cannot be undone";
    // Opening the alert resets nothing yet.
    EXPECT_FALSE(settings.showInMenuBar());

    alertButton(alert, "cancel")->click();
    // Deletes the closed alert, so the page no longer holds a confirmation.
    settle();
    EXPECT_FALSE(page.showResetConfirmation());
    EXPECT_FALSE(settings.showInMenuBar());
    // Cancelling writes nothing and posts nothing.
    EXPECT_EQ(takePosted(), QStringList());

    page.resetButton()->click();
    alertButton(page.resetConfirmation(), "action")->click();
    settle();
    EXPECT_FALSE(page.showResetConfirmation());
    EXPECT_TRUE(settings.showInMenuBar());
    // The confirmed reset restores the default, posting the menu-bar change before the style
    // change, each only once.
    EXPECT_EQ(takePosted(), (QStringList{"menuBarVisibilityChanged", "interfaceStyleChanged"})) << "reset once";
}

TEST_F(SettingsPagesTest, ShowOnboardingClearsTheFlagThenAsksForTheOnboardingOnce)
{
    // The flag is set first, so the action has something to clear.
    settings.setOnboardingCompleted(true);
    DevelopmentSettingsSection page(settings, notifications);
    EXPECT_DOUBLE_EQ(page.showOnboardingButton()->displayScale(), 0.8);

    page.showOnboardingButton()->click();
    QMessageBox* alert = page.showOnboardingConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Show Onboarding?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("This will reset the onboarding completion state and show the onboarding flow immediately."));
    // Unlike the reset alerts, Return confirms here.
    EXPECT_EQ(alert->defaultButton(), alertButton(alert, "action"));
    alertButton(alert, "cancel")->click();
    settle();
    // Runs any queued work, so a post deferred by the cancel would show here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings.onboardingCompleted());
    EXPECT_EQ(takePosted(), QStringList());

    // The post comes after the flag is stored, once the action has returned.
    notifications.observe(QStringLiteral("openOnboardingWindow"), &notifications, [this](const platform::Notification&) {
        EXPECT_FALSE(defaults.boolValue(QStringLiteral("onboardingCompleted")));
    });
    page.showOnboardingButton()->click();
    alertButton(page.showOnboardingConfirmation(), "action")->click();
    EXPECT_FALSE(settings.onboardingCompleted());
    // The flag is cleared at once, but the post waits for the event loop.
    EXPECT_EQ(takePosted(), QStringList());
    QCoreApplication::processEvents();
    EXPECT_EQ(takePosted(), QStringList{"openOnboardingWindow"});
}

TEST_F(SettingsPagesTest, ResetOnboardingOnlyClearsTheFlag)
{
    settings.setOnboardingCompleted(true);
    DevelopmentSettingsSection page(settings, notifications);
    page.resetOnboardingButton()->click();
    QMessageBox* alert = page.resetOnboardingConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Reset Onboarding?"));
    // Cancel is the default, as for the full reset.
    EXPECT_EQ(alert->defaultButton(), alertButton(alert, "cancel"));
    alertButton(alert, "cancel")->click();
    EXPECT_TRUE(settings.onboardingCompleted());

    settle();
    page.resetOnboardingButton()->click();
    alertButton(page.resetOnboardingConfirmation(), "action")->click();
    // Runs queued work so a deferred post would show; none comes, as this action only clears the
    // flag.
    QCoreApplication::processEvents();
    EXPECT_FALSE(settings.onboardingCompleted());
    // The store holds false for the flag afterwards.
    EXPECT_EQ(defaults.storedObject(QStringLiteral("onboardingCompleted")), QVariant(false));
    EXPECT_EQ(takePosted(), QStringList());
}

}  // namespace
