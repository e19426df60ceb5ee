#include "Fixtures.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ThemeManager.h"
#include "SettingsKitUI/ThemePicker.h"
#include "SettingsKitUI/ThemedStyles.h"

#include <QLabel>
#include <QSignalSpy>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

TEST(ThemeType, RawValuesAndOrder)
{
    EXPECT_EQ(themeType::allCases(), (QList<ThemeType>{ThemeType::metallic, ThemeType::light, ThemeType::dark}));
    const std::pair<const char*, std::optional<ThemeType>> parsed[] = {
        {"Metallic", ThemeType::metallic}, {"Light", ThemeType::light}, {"Dark", ThemeType::dark},
        {"metallic", std::nullopt},        {"DARK", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& [raw, type] : parsed)
        EXPECT_EQ(themeType::fromRawValue(QString::fromUtf8(raw)), type) << raw;
    for (const ThemeType type : themeType::allCases())
        EXPECT_EQ(themeType::fromRawValue(themeType::rawValue(type)), type);
    EXPECT_EQ(themeType::theme(ThemeType::dark), SettingsTheme::dark());
    EXPECT_EQ(themeType::theme(ThemeType::light), SettingsTheme::light());
}

class ThemeManagerScope : public WidgetTest {};

TEST_F(ThemeManagerScope, EverySetIsAnnouncedAndReachesTheSubtreeOnly)
{
    ThemeManager manager;
    EXPECT_EQ(manager.currentTheme(), SettingsTheme::metallic());
    QSignalSpy changes(&manager, &ThemeManager::currentThemeChanged);

    QWidget page;
    auto* managed = new QWidget(&page);
    auto* managedGroup = new SettingsGroup(QStringLiteral("Managed"), nullptr, managed);
    auto* ownTheme = new QWidget(managed);
    setSettingsTheme(*ownTheme, SettingsTheme::light());  // set further down: wins for its own subtree
    auto* insideOwn = new SettingsGroup(QStringLiteral("Own"), nullptr, ownTheme);
    auto* outside = new SettingsGroup(QStringLiteral("Outside"), nullptr, &page);
    new ThemeManagerModifier(*managed, manager);

    manager.setThemeType(ThemeType::dark);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(managedGroup->theme(), SettingsTheme::dark());
    EXPECT_EQ(managedGroup->theme().cornerRadius * 2, 16);
    EXPECT_EQ(insideOwn->theme(), SettingsTheme::light());
    EXPECT_EQ(outside->theme(), SettingsTheme::metallic());

    manager.setThemeType(ThemeType::dark);  // the same again is announced again
    manager.setTheme(SettingsTheme::metallic());
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(managedGroup->theme(), SettingsTheme::metallic());

    // A modifier below a theme set further up overrides it.
    QWidget themed;
    setSettingsTheme(themed, SettingsTheme::light());
    auto* inner = new QWidget(&themed);
    auto* innerGroup = new SettingsGroup(QStringLiteral("Inner"), nullptr, inner);
    new ThemeManagerModifier(*inner, manager);
    EXPECT_EQ(innerGroup->theme(), SettingsTheme::metallic());
}

TEST_F(ThemeManagerScope, TheSharedManagerStartsMetallic)
{
    EXPECT_EQ(ThemeManager::shared().currentTheme(), SettingsTheme::metallic());
    QWidget page;
    ThemeManagerModifier* modifier = withThemeManager(page);
    EXPECT_EQ(&modifier->themeManager(), &ThemeManager::shared());
}

namespace {

// A manager that counts what the picker asks of it.
class CountingManager : public ThemeManager {
public:
    QList<ThemeType> types;
    void setThemeType(ThemeType type) override
    {
        types << type;
        ThemeManager::setThemeType(type);
    }
};

QString capture(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

}  // namespace

class ThemeRows : public WidgetTest {};

TEST_F(ThemeRows, ThePickerStartsAtMetallicAndAppliesEveryChoice)
{
    CountingManager manager;
    manager.setThemeType(ThemeType::dark);
    manager.types.clear();
    SettingsThemePicker picker(manager);
    EXPECT_EQ(picker.titleLabel()->text(), QStringLiteral("Theme"));
    EXPECT_EQ(picker.descriptionLabel()->text(), QStringLiteral("Choose the appearance style for settings"));
    EXPECT_EQ(picker.selectedTheme(), ThemeType::metallic);  // not the manager's dark
    ASSERT_EQ(picker.options().size(), 3);
    EXPECT_EQ(picker.options().at(2)->accessibleName(), QStringLiteral("Dark"));

    picker.options().at(2)->click();
    picker.options().at(2)->click();  // the same again is applied again
    EXPECT_EQ(picker.selectedTheme(), ThemeType::dark);
    EXPECT_EQ(manager.types, (QList<ThemeType>{ThemeType::dark, ThemeType::dark}));
    EXPECT_EQ(manager.currentTheme(), SettingsTheme::dark());

    // Reset in the exporter puts metallic back; the picker keeps its choice.
    SettingsThemeExporter exporter(manager);
    QSignalSpy changes(&manager, &ThemeManager::currentThemeChanged);
    const QString printed = capture([&] { exporter.resetButton()->click(); });
    EXPECT_EQ(printed, QString());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(manager.currentTheme(), SettingsTheme::metallic());
    EXPECT_EQ(picker.selectedTheme(), ThemeType::dark);
}

TEST_F(ThemeRows, ExportAndImportEachPrintOneLineAndChangeNothing)
{
    ThemeManager manager;
    manager.setThemeType(ThemeType::light);
    SettingsThemeExporter exporter(manager);
    EXPECT_EQ(exporter.titleLabel()->text(), QStringLiteral("Theme Actions"));
    EXPECT_EQ(exporter.descriptionLabel()->text(), QStringLiteral("Export or import custom themes"));
    QSignalSpy changes(&manager, &ThemeManager::currentThemeChanged);
    EXPECT_EQ(capture([&] { exporter.exportButton()->click(); }), QStringLiteral("Exporting theme...\n"));
    EXPECT_EQ(capture([&] { exporter.importButton()->click(); }), QStringLiteral("Importing theme...\n"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(manager.currentTheme(), SettingsTheme::light());
}

TEST_F(ThemeRows, TheSelectedOptionHasAnAccentOutline)
{
    ThemeManager manager;
    Host host(darkBackground(), std::nullopt, 0);
    auto* picker = host.hold(new SettingsThemePicker(manager), 460);
    const QImage image = paint(host);
    for (int i = 0; i < 3; ++i) {
        ThemedButton* option = picker->options().at(i);
        // The middle of the option's left edge: inside the 2-wide accent
        // outline of the selected option, on the thin border of the others.
        const QPoint edge = option->mapTo(&host, QPoint(0, option->height() / 2)) + QPoint(1, 0);
        const QColor pixel = image.pixelColor(edge);
        const bool accent = near(pixel, over(darkBackground(), QColor::fromRgbF(0.3f, 0.85f, 0.4f)), 40);
        EXPECT_EQ(accent, i == 0) << i << " " << pixel.name().toStdString();
    }
}
