// The main of every test executable: a Qt application (offscreen unless the
// test's environment names another platform) around GoogleTest.
#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test that asks for X11 but runs without a display falls back to
    // offscreen; its X11 cases then report themselves skipped. Offscreen, the
    // screen is as large as the test services' X server's, unless the test
    // lays out screens of its own.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen" || (platform == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ONDRAL_TEST_SCREEN_FILE);
    // Standard paths point at test folders, never at the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
