// The activation policy on a real X server: the application's windows stay
// out of the taskbar while it is prohibited.
#include "app/DesktopApplication.h"

#include "platform/linux/X11WindowStates.h"

#include "support/EventLoop.h"
#include "support/Gallery.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// The application's resources live in a static library: they are registered by hand.
static void registerApplicationResources()
{
    Q_INIT_RESOURCE(app);
}

using namespace ondral;

namespace {

bool skips(QWidget& widget)
{
    return widget.windowHandle() && platform::skipsTaskbar(*widget.windowHandle());
}

TEST(DesktopApplication, TheProhibitedPolicyKeepsWindowsOutOfTheTaskbar)
{
    if (!platform::qtXcbConnection())
        GTEST_SKIP() << "needs an X11 display (run through scripts/with-test-services.sh)";
    DesktopApplication application;

    application.setActivationPolicy(platform::ActivationPolicy::Prohibited);
    QWidget settings;
    settings.setWindowTitle("Ondral Settings");
    settings.show();
    EXPECT_TRUE(skips(settings)) << "set before the window is mapped";

    application.setActivationPolicy(platform::ActivationPolicy::Regular);
    QWidget onboarding;
    onboarding.show();
    EXPECT_FALSE(skips(onboarding));
    EXPECT_EQ(application.activationPolicy(), platform::ActivationPolicy::Regular);

    // Back to prohibited before the window is shown again.
    settings.hide();
    application.setActivationPolicy(platform::ActivationPolicy::Prohibited);
    settings.show();
    EXPECT_TRUE(skips(settings));
}

TEST(DesktopApplication, TheAboutPanelNamesTheVersion)
{
    registerApplicationResources();
    DesktopApplication application;
    EXPECT_TRUE(DesktopApplication::versionText().startsWith("Version "));
    application.orderFrontAboutPanel();
    application.orderFrontAboutPanel();
    QMessageBox* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "aboutPanel" && window->isVisible()) {
            EXPECT_EQ(about, nullptr) << "one panel, shown again";
            about = qobject_cast<QMessageBox*>(window);
        }
    }
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->isModal());
    test::renderForGallery(*about, "app-about");
    about->close();
}

}  // namespace
