// Every theme preset is readable where it is drawn: its subdued texts meet
// the contrast asked of text, and an off switch's outline the contrast asked
// of a control's edge, measured on what the window really paints.
#include "Fixtures.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "support/DarkHost.h"
#include "support/Gallery.h"

#include <QLabel>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;
using ondral::test::kOutlineContrast;
using ondral::test::kTextContrast;
using ondral::test::textContrast;

namespace {

QPalette fusionLight()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

struct Look {
    const char* name;
    const char* file;
    SettingsTheme theme;
    QPalette palette;  // the desktop's; the light preset takes its colours from it
    QColor window;
};

// The light preset on a light and on a dark desktop; the fixed presets on the
// dark window they are made for.
std::vector<Look> looks()
{
    const QPalette dark = ondral::test::DarkHost::darkPalette();
    return {{"metallic", "metallic", SettingsTheme::metallic(), dark, darkBackground()},
            {"dark", "dark", SettingsTheme::dark(), dark, darkBackground()},
            {"light on a light desktop", "light", SettingsTheme::light(), fusionLight(), fusionLight().color(QPalette::Window)},
            {"light on a dark desktop", "light-darkdesktop", SettingsTheme::light(), dark, dark.color(QPalette::Window)}};
}

// A switch row on a group's card, in a look, shown as a page is: each
// control takes the theme and palette it is shown under.
struct ShownSwitch {
    ShownSwitch(const Look& look, bool on) : value(on), host(look.window, look.theme)
    {
        host.setPalette(look.palette);
        row = new SettingsToggle(QStringLiteral("Launch at Login"), QStringLiteral("Start when you log in"),
                                 value.binding());
        group = host.hold(new SettingsGroup(QStringLiteral("Startup"), row), 480);
        host.show();
    }
    State<bool> value;
    Host host;
    SettingsToggle* row;
    SettingsGroup* group;
};

}  // namespace

class Contrast : public WidgetTest {};

TEST_F(Contrast, SubduedTextsAndAnOffSwitchStandOutInEveryPreset)
{
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        ShownSwitch off(look, false);
        Host& host = off.host;
        SettingsToggle* row = off.row;
        SettingsGroup* group = off.group;
        const QImage shot = ondral::test::renderForGallery(host, QStringLiteral("SettingsKitUI-contrast-") + look.file);

        EXPECT_GE(textContrast(shot, host, *group->findChild<QLabel*>(QStringLiteral("title"))), kTextContrast)
            << "the group's title, on the window";
        EXPECT_GE(textContrast(shot, host, *row->findChild<QLabel*>(QStringLiteral("description"))), kTextContrast)
            << "the row's description, on the card";

        const ondral::test::OutlineContrast outline = ondral::test::outlineContrast(shot, host, *row->toggleSwitch());
        EXPECT_GE(outline.againstCard, kOutlineContrast) << "against the card";
        EXPECT_GE(outline.againstTrack, kOutlineContrast) << "against the track";
    }
}

// Focused from the keyboard, an on switch's ring and its track are both in
// the accent: a band of the card between them keeps them apart. Read on the
// straight top edge, clear of the knob on the right.
TEST_F(Contrast, AFocusedOnSwitchKeepsItsRingApartFromItsTrack)
{
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        ShownSwitch on(look, true);
        Host& host = on.host;
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ToggleSwitch& toggle = *on.row->toggleSwitch();
        toggle.clearFocus();  // the window gave it the focus, but not from the keyboard
        toggle.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(toggle.hasFocus());
        const QImage shot = ondral::test::renderForGallery(host, QStringLiteral("SettingsKitUI-toggle-focused-") + look.file);

        const QRectF track = toggle.trackRect();
        const auto pixel = [&](qreal x, qreal y) { return shot.pixelColor(toggle.mapTo(&host, QPointF(x, y).toPoint())); };
        const qreal x = track.center().x() - 4;
        const QColor trackFill = pixel(x, track.center().y() - 6);
        const QColor between = pixel(x, track.top() - 1);
        const QColor ring = pixel(x, track.top() - 2.5);
        EXPECT_GE(ondral::test::contrastRatio(between, trackFill), kOutlineContrast) << "the band against the track";
        EXPECT_GE(ondral::test::contrastRatio(between, ring), 2.0) << "the band against the ring";
    }
}
