// The audio page's device selection: the choices, what a choice stores, and
// the re-selection each time the page is shown.
#include "SettingsFixture.h"

#include "settings/AudioSettingsSection.h"

#include "SettingsKitUI/MenuPicker.h"
#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsRows.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QLabel>

using namespace ondral;

namespace {

const platform::CaptureDeviceInfo kUsb{QStringLiteral("usb-1"), QStringLiteral("USB Microphone")};
const platform::CaptureDeviceInfo kHeadset{QStringLiteral("bt-2"), QStringLiteral("Headset")};

class AudioPageTest : public test::SettingsFixture {
protected:
    AudioDeviceSelection selection{settings, devices};

    std::unique_ptr<AudioSettingsSection> showPage()
    {
        auto page = std::make_unique<AudioSettingsSection>(settings, devices);
        page->show();
        return page;
    }
    static SettingsKitUI::MenuPickerCore* menu(const AudioSettingsSection& page)
    {
        return qobject_cast<SettingsKitUI::MenuPickerCore*>(page.devicePicker()->presentation());
    }
    static QString description(const AudioSettingsSection& page)
    {
        return page.devicePicker()->row()->descriptionLabel()->text();
    }
};

TEST_F(AudioPageTest, TheSystemDefaultIsNamedOnceAndTheInputTheSystemUsesIsMarked)
{
    {
        const auto page = showPage();
        ASSERT_NE(menu(*page), nullptr);
        EXPECT_EQ(menu(*page)->count(), 1) << "without devices the only choice is the system default";
        EXPECT_EQ(menu(*page)->headerText(), QStringLiteral("System Default"));
    }
    inputs.setDevices({kUsb, kHeadset}, kUsb);
    devices.refreshDevices();
    QStringList labels;
    for (const AudioDevice& device : selection.choices())
        labels << device.description();
    EXPECT_EQ(labels, (QStringList{"System Default", "USB Microphone (Default)", "Headset"}));
}

TEST_F(AudioPageTest, AChoiceIsStoredByTheManagerAndByThePageEvenWhenTheManagerRefusesIt)
{
    inputs.setDevices({kUsb, kHeadset}, kUsb);
    devices.refreshDevices();
    selection.selection().setValue(selection.choices().at(2));  // the headset
    EXPECT_EQ(devices.selectedDevice().id, QStringLiteral("bt-2"));
    EXPECT_EQ(defaults.stringValue(AudioDeviceManager::kSelectedDeviceKey), QStringLiteral("bt-2"));
    EXPECT_EQ(settings.selectedInputDeviceID(), QStringLiteral("bt-2"));

    // A device the manager does not list: it keeps its choice, the page stores the identifier all the same.
    selection.selection().setValue(AudioDevice{QStringLiteral("gone"), QStringLiteral("Gone"), QStringLiteral("gone"), false});
    EXPECT_EQ(devices.selectedDevice().id, QStringLiteral("bt-2"));
    EXPECT_EQ(settings.selectedInputDeviceID(), QStringLiteral("gone"));
}

TEST_F(AudioPageTest, ShowingThePageDiscoversAgainAndSelectsTheStoredDeviceWhenPresent)
{
    settings.setSelectedInputDeviceID(QStringLiteral("bt-2"));
    inputs.script({kUsb}, kUsb);  // the headset is away
    {
        const int before = inputs.discoveries;
        const auto page = showPage();
        EXPECT_GT(inputs.discoveries, before);
        EXPECT_EQ(devices.selectedDevice(), AudioDevice::systemDefault());
        EXPECT_EQ(menu(*page)->count(), 2);
    }
    inputs.script({kUsb, kHeadset}, kUsb);  // and back
    const auto page = showPage();
    EXPECT_EQ(devices.selectedDevice().id, QStringLiteral("bt-2"));
    EXPECT_EQ(menu(*page)->count(), 3);
    EXPECT_EQ(menu(*page)->headerText(), QStringLiteral("Headset"));

    // With nothing stored, showing the page only refreshes the list: nothing is chosen, so nothing is stored.
    settings.setSelectedInputDeviceID(std::nullopt);
    const int before = inputs.discoveries;
    page->hide();
    page->show();
    EXPECT_GT(inputs.discoveries, before);
    EXPECT_EQ(settings.selectedInputDeviceID(), std::nullopt);
    EXPECT_EQ(devices.selectedDevice().id, QStringLiteral("bt-2"));
}

// Some sound servers never announce a plugged-in input: coming back to the
// window finds it while the page is on screen, and only then.
TEST_F(AudioPageTest, ReturningToTheWindowWithThePageShownDiscoversAgain)
{
    inputs.script({kUsb}, kUsb);
    QWidget window;
    auto* page = new AudioSettingsSection(settings, devices, &window);
    window.show();
    QWidget elsewhere;
    elsewhere.show();
    const auto activate = [](QWidget& target) {
        target.activateWindow();
        return test::waitUntil([&] { return target.isActiveWindow(); });
    };
    ASSERT_TRUE(activate(elsewhere));
    inputs.script({kUsb, kHeadset}, kUsb);
    EXPECT_EQ(menu(*page)->count(), 2);
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(menu(*page)->count(), 3);

    // Another page on screen: the window's return discovers nothing.
    page->hide();
    ASSERT_TRUE(activate(elsewhere));
    const int before = inputs.discoveries;
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(inputs.discoveries, before);
}

TEST_F(AudioPageTest, UnpluggingADeviceRebuildsTheMenuWithTheShorterList)
{
    inputs.script({kUsb, kHeadset}, kUsb);
    const auto page = showPage();
    const QPointer<SettingsKitUI::SettingsPickerCore> before = page->devicePicker();
    menu(*page)->setExpanded(true);
    inputs.setDevices({kUsb}, kUsb);
    QCoreApplication::processEvents();  // the manager refreshes on a later turn
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(menu(*page)->count(), 2);
    EXPECT_FALSE(menu(*page)->isExpanded()) << "the new menu starts closed";
}

// Without a sound server the menu holds System Default alone and no choice
// helps: the page says so and what to do, until the server answers again,
// also when that changes no list.
TEST_F(AudioPageTest, WithoutASoundServerThePageSaysToStartOne)
{
    const QString choose = QStringLiteral("Select microphone or audio input device");
    const QString startIt = QStringLiteral("No sound server answers. Start the sound server, PipeWire or PulseAudio");
    inputs.serverAnswers = false;
    const auto page = showPage();
    EXPECT_EQ(description(*page), startIt);

    struct Step {
        const char* name;
        bool serverAnswers;
        std::vector<platform::CaptureDeviceInfo> inputs;
        QString description;
    };
    const std::vector<Step> steps{
        {"the server starts with a microphone", true, {kUsb}, choose},
        {"the server goes away", false, {}, startIt},
        {"the server starts without a microphone", true, {}, choose},
        {"the server goes away again", false, {}, startIt},
    };
    for (const Step& step : steps) {
        inputs.serverAnswers = step.serverAnswers;
        inputs.setDevices(step.inputs, step.inputs.empty() ? std::nullopt : std::optional(step.inputs.front()));
        EXPECT_TRUE(test::waitUntil([&] { return description(*page) == step.description; }))
            << step.name << ": " << description(*page).toStdString();
    }
}

}  // namespace
