/*
 * Keeps at most one settings window and persists its frame in the given user defaults.
 * SettingsWindow wraps a SettingsView. It places itself from saved geometry, or else fits the
 * content size to the screen. It saves its geometry once on close and through a single-shot timer
 * that each visible move or resize restarts. SettingsWindowManager creates the window on the first
 * show() and brings it forward on later calls. On the window's closing() signal, the manager
 * clears its QPointer and deletes the window later, so the next show() builds a new one.
 */
#include "SettingsKitUI/SettingsWindowManager.h"

#include "SettingsKitUI/WindowFit.h"
#include "SettingsKitUI/WindowFront.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QTimer>

namespace SettingsKitUI {

namespace {

// Saving the frame waits for a move or a resize to settle.
constexpr int kFrameSaveDelayMs = 500;

// The plain configuration show(sections) builds.
class SimpleSettingsConfiguration final : public SettingsKit::SettingsConfiguration {
public:
    // Used for show(sections): it always has the same title and an 800 x 500 size.
    explicit SimpleSettingsConfiguration(QList<SettingsKit::AnySettingsSection> sections)
        : sections_(std::move(sections))
    {
    }
    QList<SettingsKit::AnySettingsSection> sections() const override { return sections_; }
    QString windowTitle() const override { return QStringLiteral("Settings"); }
    QSizeF initialWindowSize() const override { return {800, 500}; }

private:
    QList<SettingsKit::AnySettingsSection> sections_;
};

}  // namespace

SettingsWindow::SettingsWindow(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration,
                               SettingsContentBuilder contentBuilder, ondral::platform::UserDefaults* frames)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint),
      frames_(frames),
      frameSave_(new QTimer(this))
{
    setObjectName(QStringLiteral("SettingsWindow"));
    // Size and title are read before the configuration moves into the view; without one they fall
    // back to 800 x 500 and "Settings".
    const QSizeF size = configuration ? configuration->initialWindowSize() : QSizeF(800, 500);
    setWindowTitle(configuration ? configuration->windowTitle() : QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(std::move(configuration), std::move(contentBuilder), this);
    layout->addWidget(view_);

    // Each move or resize restarts the 500 ms interval, so a drag is saved once, half a second
    // after it stops.
    frameSave_->setSingleShot(true);
    frameSave_->setInterval(kFrameSaveDelayMs);
    connect(frameSave_, &QTimer::timeout, this, &SettingsWindow::saveFrame);
    // Placement comes after the timer is set up, because placeOnScreen() stops it.
    placeOnScreen(size.toSize());
}

void SettingsWindow::placeOnScreen(const QSize& contentSize)
{
    // A frame saved earlier wins over the centred one (restoring brings it
    // inside its screen, title bar included).
    const auto saved = frames_ ? frames_->dataValue(QString::fromLatin1(kFrameKey)) : std::nullopt;
    // Falls back to fitting the content size when nothing is stored or restoreGeometry() rejects
    // the stored bytes.
    if (!saved || !restoreGeometry(*saved))
        fitToScreen(*this, contentSize);
    frameSave_->stop();  // placing is no change of the user's
}

void SettingsWindow::saveFrame()
{
    // Stopping first keeps a pending timeout from writing the same frame again after a direct
    // save.
    frameSave_->stop();
    if (frames_)
        frames_->setObject(QString::fromLatin1(kFrameKey), saveGeometry());
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // The frame is saved even if the close is later refused; closing() is emitted only for an
    // accepted close.
    saveFrame();
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closing();
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moves before the window is visible, including those from placement, do not start a save.
    if (isVisible())
        frameSave_->start();
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        frameSave_->start();
}

SettingsWindowManager::SettingsWindowManager(ondral::platform::UserDefaults* frames, QObject* parent)
    : QObject(parent), frames_(frames)
{
}

SettingsWindowManager::~SettingsWindowManager()
{
    // When the window is already gone, data() is null and the delete does nothing.
    delete window_.data();
}

SettingsWindowManager& SettingsWindowManager::shared()
{
    // Created on first use and intentionally never destroyed.
    static SettingsWindowManager* manager =
        new SettingsWindowManager(&ondral::platform::JsonFileUserDefaults::standard());  // lives until exit
    return *manager;
}

void SettingsWindowManager::show(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration,
                                 SettingsContentBuilder contentBuilder)
{
    // With a window already open, this call's configuration and builder are discarded; the window
    // is only brought to the front.
    if (!window_) {
        window_ = new SettingsWindow(std::move(configuration), std::move(contentBuilder), frames_);
        connect(window_, &SettingsWindow::closing, this, &SettingsWindowManager::forgetWindow);
    }
    bringToFront(*window_);
}

void SettingsWindowManager::show(const QList<SettingsKit::AnySettingsSection>& sections)
{
    show(std::make_shared<SimpleSettingsConfiguration>(sections),
         [](const SettingsKit::AnySettingsSection&) { return new QWidget; });
}

void SettingsWindowManager::close()
{
    if (window_)
        window_->close();  // forgets it through closing()
}

bool SettingsWindowManager::isVisible() const
{
    return window_ && window_->isVisible();
}

void SettingsWindowManager::forgetWindow()
{
    // The pointer is cleared before deleteLater() so that isVisible() and show() see no window at
    // once; deletion waits because this runs from inside the window's close handling.
    if (SettingsWindow* window = window_.data()) {
        window_.clear();
        window->deleteLater();
    }
}

}  // namespace SettingsKitUI
