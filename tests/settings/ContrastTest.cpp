// The settings window is readable: on every page each text (the subdued
// ones are those at risk) meets the contrast asked of text, and an off
// switch's outline (of one that can be used) and the reset button's red
// label theirs; all measured on
// what the window really paints under them (its backdrop, the cards).
#include "SettingsFixture.h"

#include "settings/AdvancedSettingsSection.h"
#include "settings/SettingsView.h"

#include "overlay/CustomButtonStyle.h"
#include "support/Contrast.h"

#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SettingsView.h"

#include <QCoreApplication>

using namespace ondral;
using test::contrastRatio;
using test::kOutlineContrast;
using test::kTextContrast;

namespace {

class SettingsContrastTest : public test::SettingsFixture {
protected:
    QWidget* page(const QString& section)
    {
        controller.show(section);
        QCoreApplication::processEvents();
        return controller.view()->sections()->currentPage();
    }
    QImage shot() const { return controller.window()->grab().toImage(); }
    QColor pixel(const QImage& shot, const QWidget& widget, QPointF at) const
    {
        return shot.pixelColor(widget.mapTo(controller.window(), at.toPoint()));
    }

    SettingsWindowController controller{builder};
};

TEST_F(SettingsContrastTest, SubduedTextsAndOffSwitchesOnEveryPage)
{
    for (const char* section : {"general", "transcription", "audio", "appearance", "privacy", "about", "advanced"}) {
        SCOPED_TRACE(section);
        QWidget* shown = page(QString::fromLatin1(section));
        const QImage picture = shot();
        test::expectReadableTexts(picture, *controller.window(), *shown);
        for (const auto* row : shown->findChildren<SettingsKitUI::SettingsToggle*>()) {
            const SettingsKitUI::ToggleSwitch* toggle = row->toggleSwitch();
            // A disabled switch is faded on purpose (its row's text says why), as inactive controls may be.
            if (!toggle->isVisible() || toggle->isChecked() || !toggle->isEnabled())
                continue;
            const test::OutlineContrast outline = test::outlineContrast(picture, *controller.window(), *toggle);
            EXPECT_GE(outline.againstCard, kOutlineContrast) << row->objectName().toStdString() << " against the card";
            EXPECT_GE(outline.againstTrack, kOutlineContrast) << row->objectName().toStdString() << " against the track";
        }
    }
}

TEST_F(SettingsContrastTest, TheResetLabelOnItsFaintRedFill)
{
    auto* advanced = qobject_cast<AdvancedSettingsSection*>(page(QStringLiteral("advanced")));
    ASSERT_NE(advanced, nullptr);
    const StyledButton& reset = *advanced->resetButton();
    // The fill inside the left padding of the button, drawn at its display scale about its centre.
    const QPointF centre = QRectF(reset.rect()).center();
    const QColor fill = pixel(shot(), reset, {centre.x() - reset.displayScale() * reset.width() / 2 + 3, centre.y()});
    EXPECT_GE(contrastRatio(test::over(fill, DestructiveButtonStyle::label()), fill), kTextContrast);
}

}  // namespace
