// The transcription views and the permission alert in each of their states,
// over a desktop stand-in; with ONDRAL_SCREENSHOT_DIR set, each picture is
// written there as a PNG.
#include "SettingsKitUI/Motion.h"
#include "audio/AudioRecorderError.h"
#include "overlay/HUDTranscriptionView.h"
#include "overlay/InvisibleWindow.h"
#include "overlay/PermissionAlertView.h"
#include "overlay/PillTranscriptionView.h"
#include "platform/fake/RecordingSystemSettings.h"
#include "support/Gallery.h"

#include "OverlayFixture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <cmath>

using namespace std::chrono_literals;
using namespace ondral;
using test::FakeTranscriptionService;

namespace {

// A desktop behind the overlay: a muted wallpaper, so shadows and the
// translucent parts show as they would.
class Desktop : public QWidget {
public:
    explicit Desktop(QSize size)
    {
        setObjectName(QStringLiteral("desktopStandIn"));
        resize(size);
    }

protected:
    // Fills the whole widget with a diagonal gradient, from a darker blue-grey at the top left to
    // a lighter grey at the bottom right.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient wallpaper(0, 0, width(), height());
        wallpaper.setColorAt(0, QColor(96, 112, 134));
        wallpaper.setColorAt(1, QColor(150, 160, 170));
        painter.fillRect(rect(), wallpaper);
    }
};

// Builds a 64 × 64 icon, a blue rounded square with three white bars, used as the front
// application's icon in the HUD cases.
QImage editorIcon()
{
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(52, 120, 246));
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(18, 18, 28, 5));
    painter.drawRect(QRectF(18, 30, 20, 5));
    painter.drawRect(QRectF(18, 42, 24, 5));
    return icon;
}

class TranscriptionGallery : public test::OverlayFixture {
protected:
    // Animations are off so that each state is drawn in its final form at once. The destructor
    // turns them back on for the tests that follow.
    TranscriptionGallery() { SettingsKitUI::setAnimationsEnabled(false); }
    ~TranscriptionGallery() override { SettingsKitUI::setAnimationsEnabled(true); }

    // Records a second of a speaking voice.
    void speak()
    {
        // Each step sets a level made of two sines at different rates, so the meter moves
        // unevenly, and then advances 50 ms.
        for (int i = 0; i < 50; ++i) {
            transcription.level = static_cast<float>(0.4 + 0.3 * std::sin(i * 0.45) + 0.15 * std::sin(i * 1.7));
            advance(50ms);
        }
        advance(20s);  // the clock reads 0:21
    }

    // Sends an enter event straight to the widget, without a real cursor, to bring up its hover
    // look.
    static void sendEnter(QWidget* widget)
    {
        // Local, scene and global positions are all (1, 1), inside the widget.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &enter);
    }
};

TEST_F(TranscriptionGallery, HeadsUpView)
{
    struct Case {
        const char* state;
        std::function<void()> reach;
    };
    // Each case's reach drives the fake service from idle into one state. The idle, no-application
    // and hovered rows differ from others only in the setup the loop does around reach.
    const Case cases[] = {
        {"idle", [] {}},
        {"starting", [this] { transcription.setState(TranscriptionState::recording()); transcription.awaitFirstAudio(); }},
        {"recording", [this] { transcription.setState(TranscriptionState::recording()); speak(); }},
        {"processing", [this] { transcription.setState(TranscriptionState::recording()); speak(); transcription.setState(TranscriptionState::transcribing()); }},
        {"length-limit", [this] { transcription.setState(TranscriptionState::recording()); speak(); transcription.lengthLimitReached = true; transcription.setState(TranscriptionState::transcribing()); }},
        {"completed", [this] { transcription.setState(TranscriptionState::recording()); speak(); transcription.setState(TranscriptionState::transcribing()); transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi"))); }},
        {"failed", [this] {
             transcription.setState(FakeTranscriptionService::failedWith(
                 TranscriptionError::serverError(502, QStringLiteral("The transcription service is unavailable right "
                                                                     "now; it is being restarted, try again shortly"))));
         }},
        {"failed-disk-space", [this] {
             transcription.setState(TranscriptionState::failed(std::make_exception_ptr(AudioRecorderError::insufficientStorage(
                 QStringLiteral("/home/ada/.local/share/Ondral/Recordings"), 3'645'440, 3'656'728))));
         }},
        {"hovered", [this] { transcription.setState(TranscriptionState::recording()); speak(); }},
        {"no-application", [] {}},
    };
    for (const Case& c : cases) {
        // State, length limit and front application are reset before each case so nothing carries
        // over.
        transcription.setState(TranscriptionState::idle());
        transcription.lengthLimitReached = false;
        frontApplication.frontmost.reset();
        if (QString::fromLatin1(c.state) != "no-application")
            frontApplication.frontmost = platform::FrontApplication{QStringLiteral("Text Editor"), editorIcon()};
        // The extra 40 × 30 leaves a margin of 20 × 15 round the view, which matches the geometry
        // set below.
        Desktop desktop(InvisibleWindow::kSize + QSize(40, 30));
        // desktop owns the view, so both are destroyed at the end of each pass of the loop.
        auto* view = new HUDTranscriptionView(environment(), &desktop);
        view->setGeometry(QRect(QPoint(20, 15), InvisibleWindow::kSize));
        desktop.show();
        c.reach();
        if (QString::fromLatin1(c.state) == "hovered")
            sendEnter(view->findChild<QWidget*>(QStringLiteral("hudCard")));
        const QImage image = test::renderForGallery(desktop, QStringLiteral("overlay-hud-%1").arg(c.state));
        if (QString::fromLatin1(c.state) == "failed-disk-space") {
            // The raw byte counts are shown in MB with one decimal, with a no-break space before
            // each unit.
            EXPECT_EQ(view->errorLines().join(u' '), "Not enough disk space: 3.4\u00a0MB free, 3.5\u00a0MB needed")
                << "the figures whole, each with its unit, nothing elided";
        }
        // Between the name and the clock.
        const QPoint cardInside = view->geometry().topLeft() + view->cardRect().topLeft() + QPoint(180, 8);
        // A point 180 across and 8 down inside the card must stay dark in every state.
        EXPECT_LT(image.pixelColor(cardInside).lightness(), 60) << c.state << ": the card is dark";
    }
}

TEST_F(TranscriptionGallery, CompactView)
{
    struct Case {
        const char* state;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"starting", [this] { transcription.setState(TranscriptionState::recording()); transcription.awaitFirstAudio(); }},
        {"recording", [this] { transcription.setState(TranscriptionState::recording()); speak(); }},
        {"processing", [this] { transcription.setState(TranscriptionState::recording()); speak(); transcription.setState(TranscriptionState::processing()); }},
        {"length-limit", [this] { transcription.setState(TranscriptionState::recording()); speak(); transcription.lengthLimitReached = true; transcription.setState(TranscriptionState::transcribing()); }},
        {"failed", [this] {
             transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)));
         }},
    };
    for (const Case& c : cases) {
        transcription.setState(TranscriptionState::idle());
        transcription.lengthLimitReached = false;
        Desktop desktop(InvisibleWindow::kSize + QSize(40, 30));
        // CompactTranscriptionView sizes itself, so it is centred inside the
        // InvisibleWindow::kSize area that starts at the 20 × 15 margin.
        auto* view = new CompactTranscriptionView(environment(), &desktop);
        view->move(20 + (InvisibleWindow::kSize.width() - view->width()) / 2, 15 + (InvisibleWindow::kSize.height() - view->height()) / 2);
        desktop.show();
        c.reach();
        const QImage image = test::renderForGallery(desktop, QStringLiteral("overlay-compact-%1").arg(c.state));
        // The point 14 below the capsule's centre must stay dark in each state.
        EXPECT_LT(image.pixelColor(view->geometry().topLeft() + view->capsuleRect().center() + QPoint(0, 14)).lightness(), 60)
            << c.state;
    }
}

TEST_F(TranscriptionGallery, PillView)
{
    struct Case {
        const char* state;
        std::function<void(PillTranscriptionView&)> reach;
    };
    const Case cases[] = {
        {"collapsed", [](PillTranscriptionView&) {}},
        {"expanded", [](PillTranscriptionView& view) { sendEnter(&view); }},
        {"recording", [this](PillTranscriptionView&) { transcription.setState(TranscriptionState::recording()); speak(); }},
        {"transcribing-hovered", [this](PillTranscriptionView& view) {
             transcription.setState(TranscriptionState::recording());
             speak();
             transcription.setState(TranscriptionState::transcribing());
             sendEnter(&view);
         }},
        {"failed", [this](PillTranscriptionView&) {
             transcription.setState(TranscriptionState::recording());
             transcription.setState(FakeTranscriptionService::failedWith(TranscriptionError(TranscriptionError::Kind::RequestTimeout)));
         }},
        {"completed", [this](PillTranscriptionView&) {
             transcription.setState(TranscriptionState::recording());
             speak();
             transcription.setState(TranscriptionState::transcribing());
             transcription.setState(FakeTranscriptionService::completedWith(QStringLiteral("Hi")));
         }},
    };
    // Set by the collapsed case, which must stay first so the expanded case has a width to compare
    // against.
    qreal collapsedWidth = 0;
    for (const Case& c : cases) {
        transcription.setState(TranscriptionState::idle());
        Desktop desktop(InvisibleWindow::kSize + QSize(40, 30));
        // Each pass builds a fresh view on a fresh desktop, placed at the 20 × 15 margin.
        auto* view = new PillTranscriptionView(environment(), &desktop);
        view->move(20, 15);
        desktop.show();
        c.reach(*view);
        test::renderForGallery(desktop, QStringLiteral("overlay-pill-%1").arg(c.state));
        const QString state = QString::fromLatin1(c.state);
        if (state == "collapsed") {
            collapsedWidth = view->pillRect().width();
        } else if (state == "expanded") {
            // Hovering must widen the pill by more than 40.
            EXPECT_GT(view->pillRect().width(), collapsedWidth + 40);
        } else {
            // In every state after the first two, the pill must hold a compact view and show it.
            ASSERT_NE(view->compactView(), nullptr) << c.state << ": the compact view shows the dictation";
            EXPECT_TRUE(view->compactView()->isVisible()) << c.state;
        }
    }
}

TEST_F(TranscriptionGallery, PermissionAlert)
{
    platform::fake::RecordingSystemSettings systemSettings;
    // Both permissions start missing; only microphone.status changes from case to case.
    microphone.status = platform::MicrophoneAuthorization::NotDetermined;
    accessibility.trusted = false;
    struct Case {
        const char* name;
        PermissionType type;
        bool microphoneGranted;
    };
    const Case cases[] = {
        {"microphone", PermissionType::Microphone, false},
        {"accessibility", PermissionType::Accessibility, false},
        {"both", PermissionType::Both, false},
        {"both-microphone-granted", PermissionType::Both, true},
    };
    for (const Case& c : cases) {
        microphone.status = c.microphoneGranted ? platform::MicrophoneAuthorization::Authorized
                                                : platform::MicrophoneAuthorization::NotDetermined;
        // A view without a parent gives the size hint, so the desktop can be sized with a 20-point
        // margin before the real view is made.
        PermissionAlertView probe(c.type, microphone, accessibility, systemSettings);
        Desktop desktop(probe.sizeHint() + QSize(40, 40));
        auto* view = new PermissionAlertView(c.type, microphone, accessibility, systemSettings, &desktop);
        view->move(20, 20);
        desktop.show();
        // Lets the shown window handle its pending events before the focus is cleared.
        QCoreApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();  // its window shows without taking the focus
        const QImage image = test::renderForGallery(desktop, QStringLiteral("overlay-permission-alert-%1").arg(c.name));
        // The card keeps kCardWidth whichever permissions it lists, and a point 30 in from its
        // corner must be dark.
        EXPECT_EQ(view->cardRect().width(), PermissionAlertView::kCardWidth);
        EXPECT_LT(image.pixelColor(view->geometry().topLeft() + view->cardRect().topLeft() + QPoint(30, 30)).lightness(), 60)
            << c.name;
    }
}

}  // namespace
