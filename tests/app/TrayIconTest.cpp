// The tray icon's picture: legible on the panels trays come in, and telling
// its states apart at the size a tray shows it.
#include "app/MenuModel.h"
#include "app/TrayView.h"

#include "support/Gallery.h"

#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ondral;

namespace {

double luminance(const QColor& color)
{
    // Turns each sRGB channel into linear light and weights the three channels as the relative
    // luminance of WCAG does. Example: white gives 1.0 and black gives 0.0.
    const auto channel = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const auto [dark, light] = std::minmax({luminance(a), luminance(b)});
    // The WCAG contrast ratio, with the lighter luminance always in the numerator. Example: white
    // against black gives 1.05 / 0.05 = 21, and identical colours give 1.
    return (light + 0.05) / (dark + 0.05);
}

QImage onPanel(const QIcon& icon, int side, const QColor& panel)
{
    // An RGB32 image has no alpha, so the icon is composited over the panel colour, as a tray
    // would show it.
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(panel);
    QPainter painter(&picture);
    icon.paint(&painter, picture.rect());
    return picture;
}

// The share of the square that stands out from the panel as clearly as a
// control's edge must (a contrast of 3 to 1).
double standingOut(const QImage& picture, const QColor& panel)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += contrast(picture.pixelColor(x, y), panel) >= 3.0 ? 1 : 0;
    }
    // Example: at 22 px the square has 484 pixels, so the share of 0.15 expected below needs at
    // least 73 of them to reach 3:1 against the panel.
    return double(count) / (picture.width() * picture.height());
}

// Built once, at static initialisation: the idle symbol, the recording symbol, and the idle symbol
// with the second argument set.
const QString kIdle = menuBarIcon(TranscriptionState::Kind::Idle, false);
const QString kRecording = menuBarIcon(TranscriptionState::Kind::Recording, false);
const QString kUpdate = menuBarIcon(TranscriptionState::Kind::Idle, true);

TEST(TrayIcon, StandsOutOnLightAndDarkPanelsAtTheUsualSizes)
{
    const std::pair<const char*, QColor> panels[]{
        {"light grey (an XEmbed tray's default)", QColor(0xDC, 0xDA, 0xD5)},
        {"white", QColor(Qt::white)},
        {"mid grey", QColor(0x80, 0x80, 0x80)},
        {"dark grey", QColor(0x2B, 0x2B, 0x2B)},
        {"black", QColor(Qt::black)},
    };
    for (const QString& symbol : {kIdle, kRecording, kUpdate}) {
        const QIcon icon = TrayView::trayIcon(symbol);
        for (const int side : {16, 22, 24, 32}) {
            // QIcon::pixmap can return a smaller picture than asked for. An equal width shows the
            // icon has a drawing at each of these sizes.
            EXPECT_EQ(icon.pixmap(side).width(), side) << "a picture drawn for " << side << " pixels";
            for (const auto& [name, panel] : panels) {
                // 3 symbols at 4 sizes on 5 panels make 60 checks, each reporting the symbol, size
                // and panel when it fails.
                EXPECT_GE(standingOut(onPanel(icon, side, panel), panel), 0.15)
                    << symbol.toStdString() << " at " << side << " px on " << name;
            }
        }
    }
}

TEST(TrayIcon, RecordingAndUpdateLookApartFromIdleAtTraySize)
{
    // All three are compared at 22 px on white, so any difference comes from the symbols alone.
    const auto picture = [](const QString& symbol) { return onPanel(TrayView::trayIcon(symbol), 22, Qt::white); };
    const auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += contrast(a.pixelColor(x, y), b.pixelColor(x, y)) >= 3.0 ? 1 : 0;
        }
        return count;
    };
    const QImage idle = picture(kIdle), recording = picture(kRecording), update = picture(kUpdate);
    EXPECT_GE(differing(idle, recording), 12);
    EXPECT_GE(differing(idle, update), 12);
    EXPECT_GE(differing(recording, update), 12);

    // The three on the panels of the check above, at tray size and enlarged.
    QPixmap sheet(3 * 4 * 40, 5 * 40);
    // A 480 x 200 sheet: one 40 px row for each panel, and a 160 px column for each symbol holding
    // its 22 px, enlarged 16 px and 32 px pictures.
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    const QColor panels[]{QColor(0xDC, 0xDA, 0xD5), Qt::white, QColor(0x80, 0x80, 0x80), QColor(0x2B, 0x2B, 0x2B),
                          Qt::black};
    for (int row = 0; row < 5; ++row) {
        painter.fillRect(0, row * 40, sheet.width(), 40, panels[row]);
        int x = 9;
        for (const QString& symbol : {kIdle, kRecording, kUpdate}) {
            const QIcon icon = TrayView::trayIcon(symbol);
            // An offset of 9 centres the 22 px picture in the 40 px row (9 + 22 + 9), and the 32
            // px ones sit at 4 (4 + 32 + 4).
            painter.drawPixmap(x, row * 40 + 9, icon.pixmap(22));
            // The 16 px picture is drawn into a 32 x 32 rectangle, doubled so its pixels can be
            // told apart.
            painter.drawImage(QRect(x + 40, row * 40 + 4, 32, 32), icon.pixmap(16).toImage());
            painter.drawPixmap(x + 80, row * 40 + 4, icon.pixmap(32));
            x += 160;
        }
    }
    painter.end();
    QLabel label;
    label.setPixmap(sheet);
    test::renderForGallery(label, QStringLiteral("app-tray-icons"));
}

}  // namespace
