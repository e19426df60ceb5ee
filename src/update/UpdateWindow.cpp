/*
 * Builds the update dialog for one release, either as a window of its own or inside a window-modal
 * sheet. UpdateView lays out a header, a table of release details, an optional release-notes
 * button, a download block, an outcome line and a row of buttons. Each button forwards to a slot
 * of the UpdateWindowModel that the view creates and parents to itself. The model's changed signal
 * drives refresh(), which sets texts, visibility and the release-notes dialog from the model.
 * restyle() repaints the symbols and colours whenever the palette or style changes.
 */
#include "update/UpdateWindow.h"

#include "update/UpdateTexts.h"

#include "overlay/WindowLook.h"
#include "platform/SymbolIcons.h"

#include "SettingsKitUI/SettingsTheme.h"
#include "SettingsKitUI/ThemedMessageBox.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "SettingsKitUI/WindowFit.h"
#include "SettingsKitUI/WindowFront.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ondral {

namespace {

constexpr int kHeaderSymbolSide = 64;
constexpr int kRowSymbolSide = 14;
// The model's download fraction is scaled to this many bar steps, so 0.4567 becomes a value of
// 456.
constexpr int kProgressSteps = 1000;

// The desktop's colours of the dialog: the accent, subdued text, the
// warning orange of a critical update and the red of an error.
QColor accentColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::Highlight);
}

QColor secondaryColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::PlaceholderText);
}

// Fixed colours, not taken from the palette, so a critical marker and an error look the same in
// light and dark themes.
const QColor kOrange(255, 149, 0);
const QColor kErrorRed(220, 53, 47);

QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    // Starts from the application font so the family follows the desktop; only the size and the
    // weight are overridden.
    QFont result = QGuiApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QLabel* label(const QString& text, const QString& name, const QFont& labelFont)
{
    auto* result = new QLabel(text);
    result->setObjectName(name);
    result->setFont(labelFont);
    // Plain text so that versions, paths and error messages are shown literally and never read as
    // markup.
    result->setTextFormat(Qt::PlainText);
    return result;
}

void setTextColor(QWidget& widget, const QColor& color)
{
    // All three roles are set so that one call colours labels (WindowText), buttons (ButtonText)
    // and text views (Text); the divider's line also takes WindowText.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

// The box of the release's details: gray at a tenth of its strength, rounded.
class DetailsBox final : public QWidget {
public:
    DetailsBox() { setObjectName(QStringLiteral("details")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Alpha 26 out of 255; with no pen the box has no outline, only the fill.
        painter.setBrush(QColor(128, 128, 128, 26));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QPushButton* plainButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    // Not auto-default, so focusing one of these buttons inside the sheet's dialog does not make
    // Enter press it.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

UpdateView::UpdateView(AutoUpdateKit::AutoUpdater& updater, AutoUpdateKit::UpdateManifest manifest,
                       QString currentVersion, platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent),
      model_(new UpdateWindowModel(updater, std::move(manifest), std::move(currentVersion), defaults, this))
{
    setObjectName(QStringLiteral("UpdateView"));
    // Before its children: the install button's style sheet reads the colours once.
    useWindowLook(*this);
    resize(kSize);
    const AutoUpdateKit::UpdateManifest& release = model_->manifest();

    // The release scrolls above the buttons where the window is too small for it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(30, 30, 30, 0);
    layout->setSpacing(20);
    QScrollArea* scroll = SettingsKitUI::themedScrollArea(body, QStringLiteral("bodyScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Stretch 1 gives the scroll area all extra height, while the button row added after it keeps
    // its size hint and stays outside the scrolled part.
    outer->addWidget(scroll, 1);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    header->setContentsMargins(0, 20, 0, 0);
    // Left without a pixmap here; restyle() draws it in the accent colour so that it follows
    // palette changes.
    symbol_ = new QLabel;
    symbol_->setObjectName(QStringLiteral("symbol"));
    symbol_->setFixedSize(kHeaderSymbolSide, kHeaderSymbolSide);
    header->addWidget(symbol_, 0, Qt::AlignHCenter);
    header->addWidget(label(QStringLiteral("Update Available"), QStringLiteral("title"), textFont(26, QFont::Bold)), 0,
                      Qt::AlignHCenter);
    QLabel* subtitle = label(QStringLiteral("Version %1 is now available").arg(release.version),
                             QStringLiteral("subtitle"), textFont(15));
    header->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addLayout(header);

    // Details.
    auto* details = new DetailsBox;
    auto* rows = new QVBoxLayout(details);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->setSpacing(10);
    struct Row {
        QString title;
        QString symbol;
        QString value;
        QString name;
    };
    // The display order of the details. Each name becomes the prefix of two object names, "…Title"
    // and "…Value", which restyle() matches: "currentVersionTitle" is drawn subdued and
    // "newVersionValue" in the accent colour.
    const QList<Row> table{
        {QStringLiteral("Current Version"), QStringLiteral("tag"), model_->currentVersion(), QStringLiteral("currentVersion")},
        {QStringLiteral("New Version"), QStringLiteral("tag.fill"), release.version, QStringLiteral("newVersion")},
        {QStringLiteral("Release Date"), QStringLiteral("calendar"), releaseDateText(release.releaseDate),
         QStringLiteral("releaseDate")},
        {QStringLiteral("Download Size"), QStringLiteral("arrow.down.circle"), byteCountText(release.fileSize),
         QStringLiteral("downloadSize")},
    };
    for (const Row& row : table) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* icon = new QLabel;
        icon->setFixedSize(kRowSymbolSide, kRowSymbolSide);
        // Only the label and the symbol's name are kept; restyle() draws every pixmap later, in
        // the colour that matches the current palette.
        symbols_.append({icon, row.symbol});
        line->addWidget(icon);
        QLabel* title = label(row.title, row.name + QStringLiteral("Title"), textFont(13));
        line->addWidget(title);
        line->addStretch();
        QLabel* value = label(row.value, row.name + QStringLiteral("Value"), textFont(13, QFont::Medium));
        // Selectable so that the user can copy a version or a size.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(value);
        rows->addLayout(line);
    }
    // Shown only for a critical release. Its symbol's name begins with "exclamationmark", which
    // restyle() paints orange instead of subdued, and "criticalText" matches none of restyle()'s
    // subdued names, so it keeps its orange.
    if (release.critical) {
        auto* marker = new QWidget;
        marker->setObjectName(QStringLiteral("criticalMarker"));
        auto* line = new QHBoxLayout(marker);
        line->setContentsMargins(0, 6, 0, 0);
        line->setSpacing(6);
        auto* icon = new QLabel;
        icon->setFixedSize(kRowSymbolSide, kRowSymbolSide);
        symbols_.append({icon, QStringLiteral("exclamationmark.triangle.fill")});
        line->addWidget(icon);
        QLabel* text = label(QStringLiteral("This is a critical update"), QStringLiteral("criticalText"),
                             textFont(13, QFont::Medium));
        setTextColor(*text, kOrange);
        line->addWidget(text);
        line->addStretch();
        rows->addWidget(marker);
    }
    layout->addWidget(details);

    // Without release notes the button is never made and releaseNotesButton_ stays null, which
    // restyle() checks before it uses the button.
    if (model_->hasReleaseNotes()) {
        releaseNotesButton_ = plainButton(QStringLiteral("Release Notes"), QStringLiteral("releaseNotesButton"));
        releaseNotesButton_->setCursor(Qt::PointingHandCursor);
        // The button only flips the model's flag; refresh() then opens or closes the dialog to
        // match that flag.
        connect(releaseNotesButton_, &QPushButton::clicked, model_,
                [this] { model_->setShowingReleaseNotes(!model_->isShowingReleaseNotes()); });
        layout->addWidget(releaseNotesButton_, 0, Qt::AlignHCenter);
    }

    // The download: its progress while it runs, its outcome once it has ended.
    downloading_ = new QWidget;
    downloading_->setObjectName(QStringLiteral("downloadingBlock"));
    auto* block = new QVBoxLayout(downloading_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progressBar"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    block->addWidget(progress_);
    auto* figures = new QHBoxLayout;
    sizeText_ = label({}, QStringLiteral("sizeText"), textFont(11));
    remainingText_ = label({}, QStringLiteral("remainingText"), textFont(11));
    figures->addWidget(sizeText_);
    figures->addStretch();
    figures->addWidget(remainingText_);
    block->addLayout(figures);
    layout->addWidget(downloading_);

    outcome_ = label({}, QStringLiteral("downloadOutcome"), textFont(12));
    outcome_->setWordWrap(true);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(outcome_);

    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->setContentsMargins(30, 20, 30, 50);
    QPushButton* skip = plainButton(QStringLiteral("Skip This Version"), QStringLiteral("skipButton"));
    QPushButton* remind = plainButton(QStringLiteral("Remind Me Later"), QStringLiteral("remindButton"));
    cancel_ = plainButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"));
    // Not a plain button: it is not flat and it gets the filled style sheet that restyle() writes.
    install_ = new QPushButton(QStringLiteral("Install Update"));
    install_->setObjectName(QStringLiteral("installButton"));
    buttons->addWidget(skip);
    buttons->addWidget(remind);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(install_);
    // Added to the outer layout, not to the body, so the buttons stay in view when the release
    // details scroll.
    outer->addLayout(buttons);

    connect(skip, &QPushButton::clicked, model_, &UpdateWindowModel::skipThisVersion);
    connect(remind, &QPushButton::clicked, model_, &UpdateWindowModel::remindMeLater);
    connect(cancel_, &QPushButton::clicked, model_, &UpdateWindowModel::cancel);
    connect(install_, &QPushButton::clicked, model_, &UpdateWindowModel::install);
    connect(model_, &UpdateWindowModel::changed, this, &UpdateView::refresh);
    // Restyle first, so that refresh() finds the symbols and colours already in place when it sets
    // the initial state from the model.
    restyle();
    refresh();
}

void UpdateView::keyPressEvent(QKeyEvent* event)
{
    // As a window of its own; in a sheet, the sheet closes on Escape.
    if (isWindow() && event->keyCombination() == QKeyCombination(Qt::Key_Escape)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdateView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const bool built = install_ != nullptr;  // the first palette comes before the children
    if (built && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        restyle();
}

void UpdateView::restyle()
{
    // Symbols are drawn at the screen's pixel ratio so they stay sharp on high-density displays.
    const qreal ratio = devicePixelRatioF();
    symbol_->setPixmap(platform::SymbolIcons::pixmap(QStringLiteral("arrow.down.circle.fill"),
                                                     QSize(kHeaderSymbolSide, kHeaderSymbolSide), accentColor(*this),
                                                     ratio));
    for (const auto& [icon, name] : symbols_) {
        const QColor color = name.startsWith(QStringLiteral("exclamationmark")) ? kOrange : secondaryColor(*this);
        icon->setPixmap(platform::SymbolIcons::pixmap(name, icon->size(), color, ratio));
    }
    // Searches all descendants by object name. Matching "Title" is case-sensitive, so the header's
    // "title" (and a notes dialog's "title") keeps the normal text colour while the row titles are
    // subdued.
    for (QLabel* subdued : findChildren<QLabel*>()) {
        const QString name = subdued->objectName();
        if (name == QStringLiteral("subtitle") || name.endsWith(QStringLiteral("Title")) ||
            name == QStringLiteral("sizeText") || name == QStringLiteral("remainingText"))
            setTextColor(*subdued, secondaryColor(*this));
    }
    // A widget with a style sheet takes no colours from its parent: they are written in.
    const auto rgba = [this](QPalette::ColorRole role) { return palette().color(role).name(QColor::HexArgb); };
    // The pressed state uses the accent darkened with darker(130), that is, its brightness divided
    // by 1.3; a disabled button takes the Button background and the PlaceholderText colour.
    install_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 5px; padding: 5px 14px; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(rgba(QPalette::Highlight), rgba(QPalette::HighlightedText),
                 accentColor(*this).darker(130).name(QColor::HexArgb), rgba(QPalette::Button),
                 rgba(QPalette::PlaceholderText)));
    // Looked up by name because the value label is not kept as a member.
    if (auto* newVersion = findChild<QLabel*>(QStringLiteral("newVersionValue")))
        setTextColor(*newVersion, accentColor(*this));
    if (releaseNotesButton_) {
        setTextColor(*releaseNotesButton_, accentColor(*this));
        releaseNotesButton_->setIcon(platform::SymbolIcons::icon(QStringLiteral("doc.text"), accentColor(*this)));
    }
}

void UpdateView::refresh()
{
    const UpdateWindowModel& model = *model_;
    const bool downloading = model.isDownloading();
    downloading_->setVisible(downloading);
    // Until the download has a figure to show, the bar says only that it runs.
    const bool known = model.downloadProgress() > 0;
    // A range of 0 to 0 makes the bar a busy indicator. While downloading with progress 0 the bar
    // is busy; at 0.25 the range is 0–1000 with value 250. When not downloading the full range is
    // set back, but the block is hidden.
    progress_->setRange(0, known || !downloading ? kProgressSteps : 0);
    progress_->setValue(static_cast<int>(model.downloadProgress() * kProgressSteps));
    const std::optional<QString> size = model.sizeText();
    const std::optional<QString> remaining = model.remainingText();
    sizeText_->setText(size.value_or(QString()));
    sizeText_->setVisible(size.has_value());
    remainingText_->setText(remaining.value_or(QString()));
    // The remaining time is shown only next to a size, never alone.
    remainingText_->setVisible(size.has_value() && remaining.has_value());

    // An error takes precedence over a downloaded file, and its text is red.
    if (model.errorText()) {
        outcome_->setText(*model.errorText());
        setTextColor(*outcome_, kErrorRed);
    } else if (const std::optional<QString> file = model.downloadedFile()) {
        outcome_->setText(QStringLiteral("The update was downloaded to %1").arg(*file));
        // The colour is reset because the same label may have been red from an earlier error.
        setTextColor(*outcome_, palette().color(QPalette::WindowText));
    } else {
        outcome_->clear();
    }
    // The outcome is hidden while a download runs, and whenever there is no text.
    outcome_->setVisible(!downloading && !outcome_->text().isEmpty());

    // While downloading, Cancel takes the place of Install; outside a download the model alone
    // decides whether Install is enabled.
    cancel_->setVisible(downloading);
    install_->setVisible(!downloading);
    install_->setEnabled(model.canInstall());

    // A dialog is created only when the model asks for the notes and none is open; it is closed
    // when the model's flag is cleared.
    if (model.isShowingReleaseNotes() && !releaseNotes_) {
        releaseNotes_ = new ReleaseNotesView(model.releaseNotesText(), this);
        // The dialog finishes through its close button or Escape; clearing the flag keeps the
        // model, and with it the toggle button, in step.
        connect(releaseNotes_, &QDialog::finished, model_, [this] { model_->setShowingReleaseNotes(false); });
        // open() shows it window-modal to the update view and returns at once.
        releaseNotes_->open();
    } else if (!model.isShowingReleaseNotes() && releaseNotes_) {
        releaseNotes_->close();
    }
}

ReleaseNotesView::ReleaseNotesView(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReleaseNotesView"));
    SettingsKitUI::themeDialog(*this);
    setWindowTitle(QStringLiteral("Release Notes"));
    // The dialog deletes itself on close, which happens after finished has been emitted.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setFixedSize(kSize);
    SettingsKitUI::fitToScreen(*this, kSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(label(QStringLiteral("Release Notes"), QStringLiteral("title"), textFont(17, QFont::Bold)));
    header->addStretch();
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setAutoDefault(false);
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(platform::SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), secondaryColor(*this)));
    close->setIconSize(QSize(20, 20));
    // Closing through reject() emits finished, which the view uses to clear the model's flag.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // As faint as a card's edge.
    setTextColor(*divider, SettingsKitUI::withOpacity(palette().color(QPalette::WindowText), 0.1));
    layout->addWidget(divider);

    // Shown as written: markup is not interpreted.
    text_ = new QPlainTextEdit(text);
    text_->setObjectName(QStringLiteral("notes"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFont(textFont(13));
    // A margin inside the document, since the edit itself has no frame.
    text_->document()->setDocumentMargin(16);
    layout->addWidget(text_);
}

UpdateView* showUpdateWindow(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest,
                             const QString& currentVersion, platform::UserDefaults& defaults)
{
    // Asked for again, the window of this release comes back as it was left.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<UpdateView*>(window);
        // A window is reused only when it is visible and shows the same updater object and an
        // equal manifest; otherwise a new one is made.
        if (open && open->isVisible() && open->model().updater() == &updater && open->model().manifest() == manifest) {
            SettingsKitUI::bringToFront(*open);
            return open;
        }
    }
    // Made without a parent, so it is a top-level window and is found by the search above when it
    // is asked for again.
    auto* view = new UpdateView(updater, manifest, currentVersion, defaults);
    view->setWindowTitle(QStringLiteral("Software Update"));
    // Titled, closable and minimisable, above other windows; its size is fixed.
    view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    // Deleted on close. The model's dismiss request closes the window and so deletes it, together
    // with its model.
    view->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(&view->model(), &UpdateWindowModel::dismissRequested, view, &QWidget::close);
    view->setFixedSize(UpdateView::kSize);
    SettingsKitUI::fitToScreen(*view, UpdateView::kSize);
    SettingsKitUI::bringToFront(*view);
    return view;
}

// The view is embedded in a dialog that is window-modal to `parent`; closing the dialog deletes
// it, and with it the view and the model.
QDialog* openUpdateSheet(QWidget* parent, AutoUpdateKit::AutoUpdater& updater,
                         const AutoUpdateKit::UpdateManifest& manifest, const QString& currentVersion,
                         platform::UserDefaults& defaults)
{
    auto* sheet = new QDialog(parent);
    SettingsKitUI::themeDialog(*sheet);
    sheet->setObjectName(QStringLiteral("updateSheet"));
    sheet->setWindowTitle(QStringLiteral("Software Update"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new UpdateView(updater, manifest, currentVersion, defaults, sheet);
    layout->addWidget(view);
    sheet->setFixedSize(UpdateView::kSize);
    SettingsKitUI::fitToScreen(*sheet, UpdateView::kSize);
    // Here the dismiss request closes the sheet rather than the view, because the view is not a
    // window of its own.
    QObject::connect(&view->model(), &UpdateWindowModel::dismissRequested, sheet, &QDialog::close);
    // open() returns at once, and the caller gets the dialog that is being shown.
    sheet->open();
    return sheet;
}

}  // namespace ondral
