/*
 * Checks how desktop entry files in an ordered list of data folders become the list of installed
 * applications. Each test writes entries into a temporary user folder and a system folder, builds
 * DesktopEntryApplications over them with a locale, and reads the identifiers, names and icons it
 * lists. The tests cover which entries are left out, how identifiers are formed, how a user copy
 * overrides a system one, how a localised name is picked, and how lookup treats case.
 */
#include "platform/linux/DesktopEntryApplications.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral::platform;

namespace {

class DesktopEntryApplicationsTest : public ::testing::Test {
protected:
    // Writes `content` as <data folder>/applications/<relativePath>.
    void entry(const QTemporaryDir& data, const QString& relativePath, const QByteArray& content)
    {
        const QString path = data.path() + QStringLiteral("/applications/") + relativePath;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Turns the listing into "identifier=name" strings, kept in the order applications() returns.
    QStringList listed(const DesktopEntryApplications& apps) const
    {
        QStringList out;
        for (const InstalledApplication& app : apps.applications())
            out << app.identifier + QLatin1Char('=') + app.name;
        return out;
    }

    QTemporaryDir user;
    QTemporaryDir system;
};

TEST_F(DesktopEntryApplicationsTest, IdentifiersNamesAndWhatIsLeftOut)
{
    // StartupWMClass gives the identifier Gedit, and the Name in the action section does not
    // replace the entry's Name.
    entry(system, "org.example.Editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nStartupWMClass=Gedit\n"
          "[Desktop Action new]\nName=New Window\n");
    // The subfolder becomes part of the identifier, kde-term; spaces around = are allowed and \s
    // is read as a space.
    entry(system, "kde/term.desktop", "# a comment\n[Desktop Entry]\nType = Application\nName=Terminal\\sPlus\n");
    entry(system, "hidden-by-user.desktop", "[Desktop Entry]\nType=Application\nName=Gone\n");
    // The user copy marked Hidden=true hides the system entry of the same name as well.
    entry(user, "hidden-by-user.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    entry(system, "overridden.desktop", "[Desktop Entry]\nType=Application\nName=System Copy\n");
    entry(user, "overridden.desktop", "[Desktop Entry]\nType=Application\nName=User Copy\n");
    // Left out: NoDisplay, a Link entry and a file not ending in .desktop; an entry with no Name
    // falls back to its file name.
    entry(system, "settings-panel.desktop", "[Desktop Entry]\nType=Application\nName=Panel\nNoDisplay=true\n");
    entry(system, "link.desktop", "[Desktop Entry]\nType=Link\nName=Web Page\nURL=https://example.invalid\n");
    entry(system, "nameless.desktop", "[Desktop Entry]\nType=Application\n");
    entry(system, "readme.txt", "[Desktop Entry]\nType=Application\nName=Not an entry\n");

    // Most important folder first; sorted by name.
    const DesktopEntryApplications english({user.path(), system.path()}, QStringLiteral("en_GB"));
    // The order Editor, nameless, Terminal Plus, User Copy ignores case, since a plain code-point
    // order would put the lowercase "nameless" after "User Copy".
    EXPECT_EQ(listed(english), (QStringList{"Gedit=Editor", "nameless=nameless", "kde-term=Terminal Plus",
                                            "overridden=User Copy"}));

    const DesktopEntryApplications german({user.path(), system.path()}, QStringLiteral("de_AT.UTF-8"));
    // de_AT.UTF-8 has no exact key, so the name for de is used.
    EXPECT_EQ(german.application(QStringLiteral("Gedit"))->name, QStringLiteral("Bearbeiter"));
}

TEST_F(DesktopEntryApplicationsTest, TheMostSpecificLocalisedNameWins)
{
    entry(system, "app.desktop",
          "[Desktop Entry]\nType=Application\nName=Plain\nName[sr]=Serbian\nName[sr@latin]=Latin\n"
          "Name[sr_RS]=Serbia\nName[pt_BR]=Brasil\n");
    const struct {
        const char* locale;
        const char* name;
    } table[] = {{"sr_RS@latin", "Serbia"}, {"sr_ME@latin", "Latin"}, {"sr_ME", "Serbian"},
                 {"pt_PT", "Plain"},        {"pt_BR.UTF-8", "Brasil"}, {"C", "Plain"}};
    for (const auto& c : table) {
        const DesktopEntryApplications apps({system.path()}, QString::fromUtf8(c.locale));
        EXPECT_EQ(apps.application(QStringLiteral("app"))->name, QString::fromUtf8(c.name)) << c.locale;
    }
}

TEST_F(DesktopEntryApplicationsTest, LookUpByIdentifierPrefersTheExactCase)
{
    entry(system, "firefox.desktop", "[Desktop Entry]\nType=Application\nName=Lower\n");
    entry(system, "other.desktop", "[Desktop Entry]\nType=Application\nName=Upper\nStartupWMClass=Firefox\n");
    const DesktopEntryApplications apps({system.path()}, QStringLiteral("en"));
    // An exact match wins; otherwise case is ignored, so FIREFOX finds the firefox entry; a prefix
    // such as fire finds nothing.
    EXPECT_EQ(apps.application(QStringLiteral("Firefox"))->name, QStringLiteral("Upper"));
    EXPECT_EQ(apps.application(QStringLiteral("firefox"))->name, QStringLiteral("Lower"));
    EXPECT_EQ(apps.application(QStringLiteral("FIREFOX"))->name, QStringLiteral("Lower"));
    EXPECT_FALSE(apps.application(QStringLiteral("fire")));
}

TEST_F(DesktopEntryApplicationsTest, AnIconFileIsUsedWhereItExists)
{
    const QString iconPath = system.path() + QStringLiteral("/icon.svg");
    QFile icon(iconPath);
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    // A real SVG file, so the icon can actually be loaded; a path that does not exist and an entry
    // with no Icon key both give a null icon.
    icon.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="red"/></svg>)");
    icon.close();
    entry(system, "with.desktop", "[Desktop Entry]\nType=Application\nName=With\nIcon=" + iconPath.toUtf8() + "\n");
    entry(system, "missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing\nIcon=/nowhere/icon.png\n");
    entry(system, "none.desktop", "[Desktop Entry]\nType=Application\nName=None\n");
    const DesktopEntryApplications apps({system.path()}, QStringLiteral("en"));
    EXPECT_FALSE(apps.application(QStringLiteral("with"))->icon.isNull());
    EXPECT_TRUE(apps.application(QStringLiteral("missing"))->icon.isNull());
    EXPECT_TRUE(apps.application(QStringLiteral("none"))->icon.isNull());
}

}  // namespace
