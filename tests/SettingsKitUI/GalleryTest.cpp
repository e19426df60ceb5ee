#include "Fixtures.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SettingsView.h"
#include "support/Gallery.h"

#include <QLabel>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;
using ondral::test::renderForGallery;

namespace {

// The two looks every control is shown in: the library's default (white on
// a dark window) and the desktop's own light colours.
struct Look {
    const char* suffix;
    QColor background;
    SettingsTheme theme;
};
const Look kLooks[] = {{"metallic", darkBackground(), SettingsTheme::metallic()},
                       {"light", lightBackground(), SettingsTheme::light()}};

QPalette paletteFor(const Look& look)
{
    QPalette palette;
    if (QLatin1String(look.suffix) == QLatin1String("metallic")) {
        palette.setColor(QPalette::Window, look.background);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(40, 42, 48));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    } else {
        palette.setColor(QPalette::Window, look.background);
        palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, QColor(20, 20, 20));
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    }
    return palette;
}

QString name(const QString& what, const Look& look)
{
    return QStringLiteral("SettingsKitUI-%1-%2").arg(what, QLatin1String(look.suffix));
}

// A host in the look, with `width` and the height its content asks for.
std::unique_ptr<Host> hostFor(const Look& look, int margin = 16)
{
    auto host = std::make_unique<Host>(look.background, look.theme, margin);
    host->setPalette(paletteFor(look));
    return host;
}

void render(Host& host, int width, const QString& galleryName)
{
    host.resize(width, host.heightForWidthOrHint(width));
    const QImage image = renderForGallery(host, galleryName);
    EXPECT_FALSE(image.isNull()) << galleryName.toStdString();
}

std::shared_ptr<Configuration> applicationSections()
{
    return std::make_shared<Configuration>(QList<Section>{{"general", "General", "gear"},
                                                          {"vocabulary", "Vocabulary", "textformat.alt"},
                                                          {"transcription", "Transcription", "waveform"},
                                                          {"audio", "Audio", "mic"},
                                                          {"shortcuts", "Shortcuts", "keyboard"},
                                                          {"about", "About", "info.circle"}});
}

}  // namespace

class Gallery : public WidgetTest {};

TEST_F(Gallery, GroupAndRows)
{
    for (const Look& look : kLooks) {
        State<bool> on(true), off(false);
        auto host = hostFor(look);
        auto* content = new QWidget;
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(16);
        stack->addWidget(new SettingsToggle(QStringLiteral("Launch at login"),
                                            QStringLiteral("Start Ondral when you log in"), on.binding()));
        stack->addWidget(new SettingsToggle(QStringLiteral("Show in menu bar"), std::nullopt, off.binding()));
        auto* value = new QLabel(QStringLiteral("1.4.2"));
        value->setObjectName(QStringLiteral("value"));
        stack->addWidget(new SettingsRow(QStringLiteral("Version"),
                                         QStringLiteral("A longer description that wraps onto a second line when the "
                                                        "row is narrow, with the control kept at the trailing edge."),
                                         value));
        host->hold(new SettingsGroup(QStringLiteral("Startup"), content));
        auto* vertical = new QLabel(QStringLiteral("(control below the texts)"));
        host->hold(new VerticalSettingsRow(QStringLiteral("Language"), QStringLiteral("The language you speak"),
                                           vertical));
        render(*host, 460, name(QStringLiteral("group"), look));
    }
}

TEST_F(Gallery, Toggle)
{
    for (const Look& look : kLooks) {
        for (const bool isOn : {true, false}) {
            State<bool> value(isOn);
            auto host = hostFor(look);
            host->hold(new ToggleSwitch(value.binding()));
            render(*host, 80, name(isOn ? QStringLiteral("toggle-on") : QStringLiteral("toggle-off"), look));
        }
    }
    State<bool> on(true);
    auto host = hostFor(kLooks[0]);
    host->hold(new ToggleSwitch(on.binding()))->setToggleStyle(MetallicToggleStyle{QColor(255, 149, 0)});
    render(*host, 80, QStringLiteral("SettingsKitUI-toggle-on-metallicstyle"));
}

TEST_F(Gallery, Shell)
{
    for (const Look& look : kLooks) {
        State<bool> on(true);
        auto builder = [&](const SettingsKit::AnySettingsSection& section) -> QWidget* {
            auto* page = new QWidget;
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new SettingsGroup(
                section.title(), new SettingsToggle(QStringLiteral("Enable"), QStringLiteral("A setting of this page"),
                                                   on.binding())));
            return page;
        };
        auto host = hostFor(look, 0);
        host->setFixedSize(800, 500);
        auto* view = host->hold(new SettingsView(applicationSections(), builder));
        view->selectSection(QStringLiteral("transcription"));
        const QImage image = renderForGallery(*host, name(QStringLiteral("shell"), look));
        EXPECT_FALSE(image.isNull());
    }
}
