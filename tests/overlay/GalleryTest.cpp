// Renders the overlay's views as the user sees them; with ONDRAL_SCREENSHOT_DIR
// set, each picture is written there as a PNG.
#include "overlay/CustomButtonStyle.h"
#include "overlay/LiveRecordingWaveform.h"
#include "overlay/PresetChangeToast.h"
#include "overlay/RecordingTimeView.h"
#include "overlay/SettingsTextEditorBackground.h"
#include "overlay/ToastContainer.h"
#include "overlay/TranscriptionBackgroundView.h"
#include "overlay/VisualEffectView.h"
#include "overlay/WaveformMath.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "support/Gallery.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace ondral;
using platform::fake::ManualClock;
using platform::fake::ManualScheduler;

namespace {

// Renders the overlay's widgets into images through the gallery helper, then checks a few pixels
// or texts of each picture. Every test builds a parent widget, gives its children fixed geometry,
// shows it, renders it and probes the image. Views that show elapsed time or animate take the
// fixture's clock and scheduler, so a test moves their time with scheduler.advance instead of
// waiting, and a label such as "1:08" comes out the same on every run. The scheduler is declared
// after the clock because it is built from it, and members are initialized in declaration order.
class OverlayGallery : public ::testing::Test {
protected:
    ManualClock clock;
    ManualScheduler scheduler{clock};
};

// A speaking voice: a history of 45 levels rising and falling.
std::vector<float> voiceLevels()
{
    // The history is made for 45 levels and gets 45, the same count as the zero levels the idle
    // and processing cases use.
    LevelHistory history(45);
    for (int i = 0; i < 45; ++i)
        history.push(static_cast<float>(0.35 + 0.3 * std::sin(i * 0.45) + 0.15 * std::sin(i * 1.7)));
    return history.levels();
}

// The dark card of the overlay with the clock and the waveform, as the
// overlay views lay them out.
struct OverlaySample {
    // The card owns every child view through Qt parenting and deletes them with itself; the three
    // pointers do not own and stay valid as long as the sample lives.
    QWidget card;
    TranscriptionBackgroundView* background;
    RecordingTimeView* time;
    LiveRecordingWaveform* waveform;

    // Lays out a 280×70 card: the clock sits 12 px from the right edge and 10 px from the top; the
    // waveform is 256 px wide (280 minus two 12 px margins) and 24 px high, with its top at 70 −
    // 10 − 24 = 36, so it ends 10 px above the bottom.
    OverlaySample(ManualClock& clock, ManualScheduler& scheduler, std::optional<QDateTime> start)
    {
        card.resize(280, 70);
        background = new TranscriptionBackgroundView(&card);
        // Created first, the background is the lowest sibling, so the clock and the waveform paint
        // over it.
        background->setGeometry(card.rect());
        time = new RecordingTimeView(std::move(start), clock, scheduler, &card);
        // Sized to its hint before the move, because the move uses its width to right-align it.
        time->resize(time->sizeHint());
        time->move(280 - 12 - time->width(), 10);
        waveform = new LiveRecordingWaveform({.alignment = Qt::AlignBottom}, clock, scheduler, &card);
        waveform->setGeometry(12, 70 - 10 - 24, 256, 24);
    }
};

TEST_F(OverlayGallery, BackgroundWithClockAndWaveform)
{
    struct Case {
        const char* state;
        bool recording, processing;
    };
    for (const Case c : {Case{"recording", true, false}, Case{"processing", false, true}, Case{"idle", false, false}}) {
        // A new sample for each case, started 67 s before the current time, so although the clock
        // keeps running across cases, each one reads 67 s before the advance and 68 s after it.
        OverlaySample sample(clock, scheduler, clock.now().addSecs(-67));
        sample.card.show();
        sample.waveform->setRecording(c.recording);
        sample.waveform->setProcessing(c.processing);
        sample.waveform->setAudioLevels(c.recording ? voiceLevels() : std::vector<float>(45, 0.0f));
        scheduler.advance(1000ms);  // a second of clock ticks and waveform phase
        EXPECT_EQ(sample.time->clock().text(), "1:08");

        const QImage image = test::renderForGallery(sample.card, QStringLiteral("overlay-background-%1").arg(c.state));
        // The card is dark everywhere the clock and the bars leave it alone.
        const QColor corner = image.pixelColor(image.width() / 2 / 10, image.height() / 2);
        // Lightness runs from 0 to 255; the case name is streamed so a failure tells which state
        // was drawn.
        EXPECT_LT(corner.lightness(), 40) << c.state;
        sample.card.hide();
    }
}

TEST_F(OverlayGallery, PresetToasts)
{
    // Used only by the last case, which passes it together with the built-in Email preset.
    CustomPreset custom;
    custom.name = QStringLiteral("Haiku");
    custom.icon = QStringLiteral("star");
    struct Case {
        const char* what;
        std::optional<TranscriptionPreset> preset;
        std::optional<CustomPreset> customPreset;
        bool grammar;
    };
    const Case cases[] = {
        {"raw", TranscriptionPreset::Raw, std::nullopt, false},
        {"grammar", TranscriptionPreset::Grammar, std::nullopt, true},
        {"email", TranscriptionPreset::Email, std::nullopt, true},
        {"meeting", TranscriptionPreset::Meeting, std::nullopt, false},
        {"none", std::nullopt, std::nullopt, false},
        {"custom", TranscriptionPreset::Email, custom, false},
    };
    for (const Case& c : cases) {
        PresetChangeToast toast(c.preset, c.customPreset, c.grammar);
        // At least 200 px wide, or wider when the toast's preferred width asks for more; the
        // height is fixed at 60.
        toast.resize(std::max(200, toast.sizeHint().width()), 60);
        const QImage image = test::renderForGallery(toast, QStringLiteral("overlay-preset-toast-%1").arg(c.what));
        // cardRect is a floating-point rectangle, so the widget's rect is converted before the
        // containment check.
        EXPECT_TRUE(toast.rect().toRectF().contains(toast.cardRect())) << c.what;
        // Six pixels inside the card's left edge, at its vertical centre.
        const QPoint insideCard(qRound(toast.cardRect().left()) + 6, qRound(toast.cardRect().center().y()));
        // Alpha above 200 of 255 means the card is painted nearly opaque at that point.
        EXPECT_GT(image.pixelColor(insideCard).alpha(), 200) << c.what;
    }
}

}  // namespace

namespace {

TEST_F(OverlayGallery, Toasts)
{
    ToastManager manager;
    QWidget window;
    // The id selector restricts the dark background to this window, so its children do not take it
    // on.
    window.setObjectName(QStringLiteral("settingsStandIn"));
    window.setStyleSheet(QStringLiteral("#settingsStandIn { background: rgb(30, 32, 38); }"));
    window.resize(560, 420);
    window.show();
    ToastModifier::apply(window, manager);
    Toast success, error, warning, info;
    success.message = QStringLiteral("Vocabulary saved");
    success.type = Toast::ToastType::Success;
    error.message = QStringLiteral("The keyboard shortcut could not be registered because another application "
                                   "already uses it. Choose another one in the settings.");
    error.type = Toast::ToastType::Error;
    warning.message = QStringLiteral("Microphone is muted");
    warning.type = Toast::ToastType::Warning;
    // An action with an empty callback, so the warning toast is drawn with its button.
    warning.action = Toast::ToastAction{QStringLiteral("Unmute"), [] {}};
    info.message = QStringLiteral("A new version is available");
    info.type = Toast::ToastType::Info;
    manager.setToasts({success, error, warning, info});
    QTest::qWait(300);  // entry animations
    // Clearing the focus keeps the picture from depending on which child the window focused.
    if (QWidget* focused = window.focusWidget())
        focused->clearFocus();
    test::renderForGallery(window, QStringLiteral("overlay-toasts"));
}

TEST_F(OverlayGallery, ButtonsAndMaterials)
{
    QWidget panel;
    panel.resize(420, 120);
    auto* background = new TranscriptionBackgroundView(&panel);
    background->setGeometry(panel.rect());
    auto* primary = new StyledButton(QStringLiteral("Open Settings"), {CustomButtonStyle::Style::Primary}, &panel);
    auto* secondary = new StyledButton(QStringLiteral("Later"), {CustomButtonStyle::Style::Secondary}, &panel);
    auto* pressed = new StyledButton(QStringLiteral("Pressed"), {CustomButtonStyle::Style::Primary}, &panel);
    auto* destructive = new StyledButton(QStringLiteral("Reset"), DestructiveButtonStyle{}, &panel);
    // Each button starts 13 px after the previous one's right edge; QRect::right() is left + width
    // − 1, so the gap is 12 px: a first button 100 px wide spans 16 to 115 and the next starts at
    // 128.
    int x = 16;
    for (StyledButton* button : std::initializer_list<StyledButton*>{primary, secondary, pressed, destructive}) {
        button->setGeometry(QRect(QPoint(x, 16), button->sizeHint()));
        x = button->geometry().right() + 13;
    }
    panel.show();
    primary->setFocus();  // the focus ring
    pressed->setDown(true);
    emit pressed->pressed();
    // Waits until the press has fully run, so the picture and the lightness check see the final
    // pressed look; qWaitFor gives up after its default five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed->pressedProgress() == 1.0; }));
    auto* hover = new VisualEffectView(VisualEffectMaterial::HudWindow, VisualEffectBlendingMode::WithinWindow, &panel);
    hover->setLayerOpacity(0.6);
    hover->setGeometry(16, 64, 388, 40);
    // Children added after the panel was shown stay hidden until shown themselves.
    hover->show();
    // Started 187 s ago; with no advance the clock reads 3:07 at once.
    auto* time = new RecordingTimeView(clock.now().addSecs(-187), clock, scheduler, &panel);
    time->move(250, 74);
    time->show();
    const QImage image = test::renderForGallery(panel, QStringLiteral("overlay-buttons"));
    EXPECT_EQ(time->clock().text(), "3:07");
    // Both points lie 8 px right and 10 px down from each button's corner, so the faces are
    // compared at the same place.
    EXPECT_GT(image.pixelColor(pressed->geometry().topLeft() + QPoint(8, 10)).lightness(),
              image.pixelColor(secondary->geometry().topLeft() + QPoint(8, 10)).lightness());
}

TEST_F(OverlayGallery, SettingsTextEditor)
{
    QWidget panel;
    panel.resize(360, 150);
    auto* background = new TranscriptionBackgroundView(&panel);
    background->setGeometry(panel.rect());
    // Made without a parent; the frame takes it in, as the check below shows.
    auto* editor = new QPlainTextEdit;
    editor->setPlainText(QStringLiteral("The transcription of long sentences\nkeeps every word."));
    auto* frame = new SettingsTextEditorBackground(editor, &panel);
    frame->setGeometry(16, 16, 328, 118);
    EXPECT_EQ(editor->parentWidget(), frame);
    EXPECT_EQ(editor->font().pixelSize(), 13);
    panel.show();
    // Lets pending layout and show events run, so the scroll bar's visibility reflects whether the
    // text fits.
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->verticalScrollBar()->isVisible()) << "the text fits";
    const QImage image = test::renderForGallery(panel, QStringLiteral("overlay-settings-text-editor"));
    // The editor lets the frame's fill show through its margins and behind its text.
    EXPECT_EQ(image.pixelColor(frame->geometry().topLeft() + QPoint(5, 40)),
              image.pixelColor(frame->geometry().topLeft() + QPoint(40, 100)));
}

}  // namespace
