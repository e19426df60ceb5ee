// Every page of the settings window as the user sees it; with
// ONDRAL_SCREENSHOT_DIR set, each picture is written there as a PNG.
#include "SettingsFixture.h"

#include "settings/AboutSettingsSection.h"
#include "settings/AdvancedSettingsSection.h"
#include "settings/SettingsView.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/WindowLook.h"
#include "support/Gallery.h"

#include "SettingsKitUI/SettingsView.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>

using namespace ondral;

namespace {

class SettingsGallery : public test::SettingsFixture {
protected:
    SettingsGallery()
    {
        // Scripts two input devices, the second also the system default, so the audio page shows a
        // real list in its picture.
        inputs.script({{QStringLiteral("usb-1"), QStringLiteral("USB Microphone")},
                       {QStringLiteral("int-2"), QStringLiteral("Built-in Audio Analog Stereo")}},
                      platform::CaptureDeviceInfo{QStringLiteral("int-2"), QStringLiteral("Built-in Audio Analog Stereo")});
        // Reads the scripted list in before any page is built.
        devices.refreshDevices();
    }

    // The window at `section`, laid out at its size, rendered.
    QImage render(const QString& section, const QString& name)
    {
        controller.show(section);
        // Lets the switch to the new page and its layout finish before the window is rendered.
        QCoreApplication::processEvents();
        return test::renderForGallery(*controller.window(), name);
    }

    SettingsWindowController controller{builder};
};

TEST_F(SettingsGallery, EveryPageOfTheWindow)
{
    for (const char* section : {"general", "transcription", "audio", "appearance", "privacy", "about", "advanced"}) {
        SCOPED_TRACE(section);
        const QImage image = render(QString::fromLatin1(section), QStringLiteral("settings-%1").arg(QLatin1String(section)));
        ASSERT_FALSE(image.isNull());
        // The dark backdrop fills the window.
        EXPECT_LT(image.pixelColor(image.width() - 4, image.height() - 4).lightness(), 40);
        // Each page is named after its section plus "SettingsSection", compared in lower case:
        // "general" expects "generalsettingssection".
        EXPECT_EQ(controller.view()->sections()->currentPage()->objectName().toLower(),
                  QLatin1String(section) + QStringLiteral("settingssection"));
    }
}

TEST_F(SettingsGallery, PagesInTheirOtherStates)
{
    // Compact style with always-visible set, for the appearance page in that state.
    settings.setInterfaceStyle(QStringLiteral("compact"));
    settings.setAlwaysVisibleInCompact(true);
    render(QStringLiteral("appearance"), QStringLiteral("settings-appearance-compact"));

    controller.show(QStringLiteral("about"));
    auto* about = qobject_cast<AboutSettingsSection*>(controller.view()->sections()->currentPage());
    ASSERT_NE(about, nullptr);
    about->editor()->setPlainText(QStringLiteral("Dictation into the terminal works great.\nCould it keep my punctuation?"));
    // The first send succeeds, so the next picture shows the sent state.
    about->form().send();
    render(QStringLiteral("about"), QStringLiteral("settings-about-sent"));
    urls.succeeds = false;
    // Two seconds let the sent sequence run out before the next send, which fails, so the last
    // about picture shows the failures alone.
    scheduler.advance(std::chrono::seconds(2));
    about->editor()->setPlainText(QStringLiteral("A second thought."));
    about->form().send();
    // The support mail fails too, so both failure messages are in the picture.
    about->form().openSupportEmail();
    render(QStringLiteral("about"), QStringLiteral("settings-about-no-mail-application"));

    controller.show(QStringLiteral("advanced"));
    auto* advanced = qobject_cast<AdvancedSettingsSection*>(controller.view()->sections()->currentPage());
    ASSERT_NE(advanced, nullptr);
    advanced->resetButton()->click();
    ASSERT_NE(advanced->resetConfirmation(), nullptr);
    // Lets the confirmation lay out before it is rendered on its own.
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::renderForGallery(*advanced->resetConfirmation(), QStringLiteral("settings-advanced-reset-alert")).isNull());
}

TEST_F(SettingsGallery, TheDevelopmentPage)
{
    // No sidebar row leads to it: the page on the window's backdrop.
    QWidget host;
    useWindowLook(host);
    // The host paints its own backdrop, as the window would.
    host.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(builder.build(QStringLiteral("development")));
    layout->addStretch(1);
    // A fixed size, so the picture comes out the same on each run.
    host.resize(575, 300);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::renderForGallery(host, QStringLiteral("settings-development")).isNull());
}

}  // namespace
