#pragma once

#include "update/UpdateWindowModel.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ondral {

class ReleaseNotesView;

// The dialog for one offered release: header, the versions, date and size,
// a critical-update marker, the release notes, the download's progress and
// outcome, and "Skip This Version", "Remind Me Later", "Install Update" (or
// "Cancel" while it downloads). A thin view over UpdateWindowModel; its
// window closes it when the model asks to be dismissed, and so does Escape.
// It draws in the application's window look. Made for 500 by 550; in a
// window smaller than that the release scrolls above the buttons.
class UpdateView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{500, 550};

    UpdateView(AutoUpdateKit::AutoUpdater& updater, AutoUpdateKit::UpdateManifest manifest, QString currentVersion,
               platform::UserDefaults& defaults, QWidget* parent = nullptr);

    UpdateWindowModel& model() const { return *model_; }
    // The release notes sheet while it is open.
    ReleaseNotesView* releaseNotes() const { return releaseNotes_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();

    UpdateWindowModel* model_;
    QLabel* symbol_;
    QList<std::pair<QLabel*, QString>> symbols_;  // the symbol labels and their symbols
    QWidget* downloading_;
    QProgressBar* progress_;
    QLabel* sizeText_;
    QLabel* remainingText_;
    QLabel* outcome_;
    QPushButton* releaseNotesButton_ = nullptr;
    QPushButton* cancel_;
    QPushButton* install_ = nullptr;
    QPointer<ReleaseNotesView> releaseNotes_;
};

// The release notes of a release, in a sheet of the update window: a header
// with a close button, then the notes as selectable plain text.
class ReleaseNotesView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{600, 400};

    ReleaseNotesView(const QString& text, QWidget* parent);

    QPlainTextEdit* text() const { return text_; }

private:
    QPlainTextEdit* text_;
};

// Opens a "Software Update" window for the release, in front of the other
// windows, on the screen under the pointer. A window open for that release
// already is brought to the front instead, also from the taskbar; another
// release gets a window of its own. Closing it deletes it.
UpdateView* showUpdateWindow(AutoUpdateKit::AutoUpdater& updater, const AutoUpdateKit::UpdateManifest& manifest,
                             const QString& currentVersion, platform::UserDefaults& defaults);

// The same dialog as a sheet of `parent`'s window (window-modal). Closing it deletes it.
QDialog* openUpdateSheet(QWidget* parent, AutoUpdateKit::AutoUpdater& updater,
                         const AutoUpdateKit::UpdateManifest& manifest, const QString& currentVersion,
                         platform::UserDefaults& defaults);

}  // namespace ondral
