#pragma once

#include "vocabulary/VocabularyEditorModel.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace SettingsKitUI {
class SettingsGroup;
class SettingsToggle;
}  // namespace SettingsKitUI

namespace ondral {

class HoverFade;
class SettingsSearchField;
class StyledButton;
class VocabularyRuleRow;

// The bar under the rule list that holds the page's buttons: framed, and
// faintly filled while the pointer is over it.
class VocabularyFooterBar : public QWidget {
    Q_OBJECT
public:
    explicit VocabularyFooterBar(QWidget* parent = nullptr);

    bool isHovered() const;
    // The fill's opacity as drawn now: 0 at rest, 0.5 under the pointer.
    qreal fillOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverFade* hover_;
};

// The Vocabulary page of the settings window: the switch of the vocabulary
// step and, while it is on, the editor of the global rule list (search, one
// row per rule, and a footer with Add Rule, Delete, Save and Sync to Cloud)
// over a VocabularyEditorModel. A click on a row selects it for the footer's
// Delete; Add Rule takes the keyboard into the new rule. Each time the page
// comes on screen it shows the stored list. The result of the last upload
// shows in the footer, scrolled into view when it changes. An empty list and
// a search without match each say so. The Delete key, outside the fields,
// does what the footer's Delete does.
class VocabularySettingsSection : public QWidget {
    Q_OBJECT
public:
    VocabularySettingsSection(AppSettings& settings, platform::Scheduler& scheduler, const platform::Clock& clock,
                              VocabularySyncEnvironment environment, QWidget* parent = nullptr);
    // The page of the application: the main thread's timers, the system
    // clock and the configured backend.
    explicit VocabularySettingsSection(AppSettings& settings, QWidget* parent = nullptr);
    ~VocabularySettingsSection() override;

    VocabularyEditorModel& model() const { return *model_; }

    SettingsKitUI::SettingsToggle* enableToggle() const { return enableToggle_; }
    SettingsKitUI::SettingsGroup* rulesGroup() const { return rulesGroup_; }
    SettingsSearchField* searchField() const { return searchField_; }
    QScrollArea* ruleList() const { return ruleList_; }
    // The rows shown, in order.
    QList<VocabularyRuleRow*> rows() const;
    VocabularyRuleRow* row(const QUuid& id) const { return rows_.value(id); }
    StyledButton* addButton() const { return addButton_; }
    StyledButton* deleteButton() const { return deleteButton_; }
    StyledButton* saveButton() const { return saveButton_; }
    StyledButton* syncButton() const { return syncButton_; }
    VocabularyFooterBar* footer() const { return footer_; }
    // The footer's line under the buttons: the last upload's error, else when it last succeeded.
    QLabel* syncStatus() const { return syncStatus_; }
    // What the list says when it shows no row.
    QLabel* emptyNote() const { return emptyNote_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VocabularyRuleRow* makeRow(const QUuid& id);
    // Takes the keyboard into the first field of the rule with `id`.
    void beginEditing(const QUuid& id);
    void updateRows();
    // Where the focus goes from the row of the rule with `id` (at `at` of the
    // rows shown `before`) when that row goes while holding it.
    QWidget* focusAfterRemoving(const QUuid& id, qsizetype at, const QList<VocabularyRuleRow*>& before) const;
    void updateSelection();
    void updateSyncState();
    void updateEnabled();

    std::unique_ptr<VocabularyEditorModel> model_;
    SettingsKitUI::SettingsToggle* enableToggle_;
    SettingsKitUI::SettingsGroup* rulesGroup_;
    SettingsSearchField* searchField_;
    QScrollArea* ruleList_;
    QVBoxLayout* rowsLayout_;
    QLabel* emptyNote_;
    QHash<QUuid, VocabularyRuleRow*> rows_;
    VocabularyFooterBar* footer_;
    StyledButton* addButton_;
    StyledButton* deleteButton_;
    StyledButton* saveButton_;
    StyledButton* syncButton_;
    QWidget* spinner_;
    QLabel* syncStatus_;
};

}  // namespace ondral
