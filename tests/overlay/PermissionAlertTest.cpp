// The permission alert: its model against fake permissions, and the window
// that shows it.
#include "overlay/CustomButtonStyle.h"
#include "overlay/PermissionAlertView.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingSystemSettings.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondral;
using platform::MicrophoneAuthorization;
using platform::SystemSettingsPane;

namespace {

// Each call to alert builds a fresh model on the same three fakes, so whatever a test sets on a
// fake before the call is what that model sees.
class PermissionAlertTest : public ::testing::Test {
protected:
    PermissionAlertModel alert(PermissionType type) { return {type, microphone, accessibility, settings}; }

    platform::fake::FakeMicrophoneAccess microphone;
    platform::fake::FakeAccessibility accessibility;
    platform::fake::RecordingSystemSettings settings;
};

// Each type says what is missing on this desktop; settings are offered only
// where the desktop has some that help.
TEST_F(PermissionAlertTest, EachTypeHasItsTextsRowsAndSettings)
{
    // raw is the type's string form, checked in both directions; pane is the settings page for the
    // type, and offersSettings is checked separately because a type can name a pane yet offer no
    // settings.
    struct Case {
        PermissionType type;
        const char* raw;
        const char* symbol;
        const char* title;
        const char* explanation;
        bool microphoneRow, accessibilityRow;
        SystemSettingsPane pane;
        bool offersSettings;
    };
    // The accessibility alert names a pane but offers no settings, while the Both alert points to
    // Privacy rather than to the microphone's page.
    const Case cases[] = {
        {PermissionType::Microphone, "microphone", "mic.badge.xmark", "Microphone Access Required",
         "Ondral needs microphone access to record and transcribe your voice.", true, false,
         SystemSettingsPane::Microphone, true},
        {PermissionType::Accessibility, "accessibility", "keyboard.badge.ellipsis", "X11 Session with XTEST Required",
         "Ondral's global shortcuts and pasting need an X11 session whose display offers the XTEST extension.", false,
         true, SystemSettingsPane::Accessibility, false},
        {PermissionType::Both, "both", "exclamationmark.triangle.fill", "Microphone and X11 Required",
         "Ondral needs a microphone to record, and an X11 session with the XTEST extension for its global shortcuts "
         "and pasting.",
         true, true, SystemSettingsPane::Privacy, true},
    };
    for (const Case& c : cases) {
        const PermissionAlertModel::Texts texts = PermissionAlertModel::texts(c.type);
        EXPECT_EQ(texts.symbol, c.symbol);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.explanation, c.explanation);
        EXPECT_EQ(rawValue(c.type), c.raw);
        EXPECT_EQ(permissionTypeFromRawValue(QString::fromLatin1(c.raw)), c.type);
        const PermissionAlertModel model = alert(c.type);
        EXPECT_EQ(model.showsMicrophoneRow(), c.microphoneRow) << c.raw;
        EXPECT_EQ(model.showsAccessibilityRow(), c.accessibilityRow) << c.raw;
        EXPECT_EQ(PermissionAlertModel::settingsPane(c.type), c.pane) << c.raw;
        EXPECT_EQ(model.offersSettings(), c.offersSettings) << c.raw;
    }
    EXPECT_EQ(PermissionAlertModel::kAccessibilityRowTitle, "X11 with XTEST");
    // Raw values are matched case-sensitively, so the capitalised name yields no type.
    EXPECT_EQ(permissionTypeFromRawValue(QStringLiteral("Microphone")), std::nullopt);
}

// check only reads the fakes: it sets the granted flags and emits dismissRequested once, only when
// every permission the type needs is granted.
TEST_F(PermissionAlertTest, ACheckClosesTheAlertOnlyOnceItsPermissionsAreGranted)
{
    struct Case {
        const char* name;
        PermissionType type;
        MicrophoneAuthorization microphone;
        bool accessibility;
        bool dismissed;
    };
    // Only Authorized counts as a granted microphone, so NotDetermined, Denied and Restricted keep
    // a microphone alert open even with accessibility trusted, while an accessibility alert closes
    // whatever the microphone says.
    const Case cases[] = {
        {"both, only the microphone", PermissionType::Both, MicrophoneAuthorization::Authorized, false, false},
        {"both, both", PermissionType::Both, MicrophoneAuthorization::Authorized, true, true},
        {"microphone undetermined", PermissionType::Microphone, MicrophoneAuthorization::NotDetermined, true, false},
        {"microphone denied", PermissionType::Microphone, MicrophoneAuthorization::Denied, true, false},
        {"microphone restricted", PermissionType::Microphone, MicrophoneAuthorization::Restricted, true, false},
        {"accessibility granted", PermissionType::Accessibility, MicrophoneAuthorization::Denied, true, true},
    };
    for (const Case& c : cases) {
        microphone.status = c.microphone;
        accessibility.trusted = c.accessibility;
        PermissionAlertModel model = alert(c.type);
        QSignalSpy dismissed(&model, &PermissionAlertModel::dismissRequested);
        model.check();
        EXPECT_EQ(model.microphoneGranted(), c.microphone == MicrophoneAuthorization::Authorized) << c.name;
        EXPECT_EQ(model.accessibilityGranted(), c.accessibility) << c.name;
        EXPECT_EQ(dismissed.count(), c.dismissed ? 1 : 0) << c.name;
    }
    // Across all six cases no check requested access or opened a settings page.
    EXPECT_EQ(microphone.requests, 0) << "a check never asks for access";
    EXPECT_TRUE(settings.opened.empty());
}

TEST_F(PermissionAlertTest, GrantAsksAndARefusalOpensTheSettingsOfTheAlertsType)
{
    microphone.status = MicrophoneAuthorization::NotDetermined;
    // The fake refuses the request, and its answer is seen only after posted events are sent.
    microphone.grantRequests = false;
    PermissionAlertModel both = alert(PermissionType::Both);
    both.requestMicrophone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(microphone.requests, 1);
    EXPECT_FALSE(both.microphoneGranted());
    // A refusal opens the settings of the alert's own type, here the Both alert's Privacy pane.
    EXPECT_EQ(settings.opened, std::vector<SystemSettingsPane>{SystemSettingsPane::Privacy}) << "not the microphone's page";

    // Granted: the row turns, the alert waits for its next check to close.
    microphone.grantRequests = true;
    PermissionAlertModel single = alert(PermissionType::Microphone);
    QSignalSpy dismissed(&single, &PermissionAlertModel::dismissRequested);
    single.requestMicrophone();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(single.microphoneGranted());
    // A grant marks the row granted without dismissing, since only a later check closes the alert;
    // no settings page opens this time, so the count stays at one.
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(settings.opened.size(), 1u);
}

TEST_F(PermissionAlertTest, AnAnswerAfterTheAlertWentChangesNothing)
{
    // The request is held open past the model's lifetime, and answering it with a refusal
    // afterwards must not reach the destroyed model, so no settings page opens.
    microphone.holdRequests = true;
    {
        PermissionAlertModel model = alert(PermissionType::Microphone);
        model.requestMicrophone();
    }
    microphone.answer(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(settings.opened.empty());
}

TEST_F(PermissionAlertTest, OpenSettingsStaysOpenLaterCloses)
{
    PermissionAlertModel model = alert(PermissionType::Microphone);
    QSignalSpy dismissed(&model, &PermissionAlertModel::dismissRequested);
    // Opening the settings does not dismiss; later does, exactly once.
    model.openSettings();
    EXPECT_EQ(settings.opened, std::vector<SystemSettingsPane>{SystemSettingsPane::Microphone});
    EXPECT_EQ(dismissed.count(), 0);
    model.later();
    EXPECT_EQ(dismissed.count(), 1);
}

// Derived members are built after the base's fakes, and presenter last, so every reference it
// takes to the permission fakes and to the panel services bundle already exists.
class PermissionAlertWindowTest : public PermissionAlertTest {
protected:
    platform::fake::FakeScreenProvider screens;
    platform::fake::FakeFloatingPanels desktop;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    PermissionAlertPresenter presenter{{microphone, accessibility, settings, {screens, desktop, scheduler}}};
};

TEST_F(PermissionAlertWindowTest, OneAlertAtATimeClosedByItsButtonsOrAGrantedCheck)
{
    microphone.status = MicrophoneAuthorization::NotDetermined;
    presenter.present(PermissionType::Microphone);
    QPointer<PermissionAlertWindow> first = presenter.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // The card keeps its fixed width, and the window shows without being activated.
    EXPECT_EQ(first->view()->cardRect().width(), PermissionAlertView::kCardWidth);
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(first->windowFlags() & Qt::WindowDoesNotAcceptFocus) << "a click may give it the keyboard";

    // Presenting again replaces the shown alert; the first is deleted through a deferred delete,
    // so it is gone only after DeferredDelete events are sent.
    presenter.present(PermissionType::Both);
    QPointer<PermissionAlertWindow> second = presenter.window();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the new alert replaces the one shown";
    ASSERT_TRUE(second);
    // The Both alert has the microphone's grant button and no second one, since nothing grants
    // accessibility.
    ASSERT_NE(second->view()->microphoneGrantButton(), nullptr);
    EXPECT_EQ(second->view()->findChildren<StyledButton*>("grantButton").size(), 1)
        << "nothing grants an X11 display with XTEST";

    // Open Settings leaves the alert visible; Later dismisses it, and the window is deleted once
    // posted and deferred-delete events run.
    QTest::mouseClick(second->view()->openSettingsButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(second->isVisible());
    QTest::mouseClick(second->view()->laterButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);

    // Without XTEST nothing can be granted or opened: the alert explains, and "Later" closes it.
    accessibility.trusted = false;
    // With accessibility untrusted, an accessibility alert shows neither a grant button nor an
    // Open Settings button, which matches offersSettings being false for this type.
    presenter.present(PermissionType::Accessibility);
    QPointer<PermissionAlertWindow> missing = presenter.window();
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->view()->findChildren<StyledButton*>("grantButton").isEmpty());
    EXPECT_EQ(missing->view()->openSettingsButton(), nullptr);
    QTest::mouseClick(missing->view()->laterButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(missing);
    // Only the Open Settings click on the Both alert opened a page; Later opens none.
    EXPECT_EQ(settings.opened.size(), 1u) << "only the Both alert's settings";

    // Granted meanwhile: the check on showing closes it at once.
    microphone.status = MicrophoneAuthorization::Authorized;
    // The presenter checks on showing, so with the microphone already Authorized this alert
    // dismisses itself and is deleted once events are processed.
    presenter.present(PermissionType::Microphone);
    QPointer<PermissionAlertWindow> granted = presenter.window();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(granted);
}

}  // namespace
