#pragma once

#include "core/VocabularyRule.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ondral::platform {
class Clock;
class Scheduler;
class ScheduledTask;
}  // namespace ondral::platform

namespace ondral {

class AppSettings;
class HTTPClientProtocol;

// What an upload needs from outside: the configured backend URL, the device
// identifier and a fresh HTTP client, each asked for at the moment of the upload.
struct VocabularySyncEnvironment {
    std::function<QString()> serviceURL;
    std::function<QString()> deviceId;
    std::function<std::shared_ptr<HTTPClientProtocol>()> makeClient;

    // The application's backend configuration, device identifier and HTTP client.
    static VocabularySyncEnvironment standard();
};

// The state and the operations of the vocabulary page: a working copy of the
// global rule list that is written back into the settings at defined moments
// (one second after the last edit of a complete rule, at once after a move
// or a delete, on Save and before an upload), a search over it, the selected
// rule, and the upload of the stored list. Rules are addressed by id, never
// by a position a change of the list could make stale. Confined to the main
// thread.
class VocabularyEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAutosaveDelay{1000};

    // The editor's copy of one stored rule.
    struct EditableRule {
        QUuid id;
        QString incorrect;
        QString correct;
        friend bool operator==(const EditableRule&, const EditableRule&) = default;
    };

    VocabularyEditorModel(AppSettings& settings, platform::Scheduler& scheduler, const platform::Clock& clock,
                          VocabularySyncEnvironment environment, QObject* parent = nullptr);
    // A rule whose autosave is still pending is saved now when it is complete,
    // as its autosave would have done.
    ~VocabularyEditorModel() override;

    AppSettings& settings() const { return settings_; }

    const QList<EditableRule>& items() const { return items_; }
    // The rule with `id`, if the working list holds one.
    std::optional<EditableRule> rule(const QUuid& id) const;
    // Where the rule with `id` stands in the whole working list.
    std::optional<qsizetype> position(const QUuid& id) const;

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // The rules the search shows, in list order: all of them for a blank
    // search, else those whose transcribed term or replacement contains the
    // trimmed search text, ignoring case.
    QList<EditableRule> filteredRules() const;
    // Whether the rule with `id` is among filteredRules().
    bool isShown(const QUuid& id) const;

    // The rule the footer's Delete removes: always one the search shows, so
    // whatever hides it (a search, an edit, a reload) ends the selection.
    std::optional<QUuid> selectedRule() const { return selectedRule_; }
    // Selects the rule with `id`; an id the search does not show selects nothing.
    void setSelectedRule(const std::optional<QUuid>& id);

    bool isSyncing() const { return isSyncing_; }
    std::optional<QDateTime> lastSyncDate() const { return lastSyncDate_; }
    std::optional<QString> syncError() const { return syncError_; }

    // Replaces the working copy with the stored list (unsaved changes are dropped).
    void loadRules();
    // Stores the whole working list as it is, empty rules included.
    void saveRules();
    // Appends an empty rule and returns its id; saves nothing.
    QUuid addRule();
    // Moves the rule at `from` to `to` and saves; out-of-range or equal
    // positions do nothing.
    void moveRule(qsizetype from, qsizetype to);
    // Removes the rule, drops its pending autosave and saves.
    void deleteRule(const QUuid& id);
    // The same for the selected rule, which is then no longer selected.
    void deleteSelectedRule();
    // Edits of a rule's texts; each restarts the rule's autosave. An id the
    // list no longer holds changes nothing.
    void setIncorrect(const QUuid& id, const QString& text);
    void setCorrect(const QUuid& id, const QString& text);
    bool hasPendingAutosave(const QUuid& id) const { return autosaveTasks_.contains(id); }

    // Saves, then uploads the stored list. Does nothing while an upload runs.
    void syncToCloud();

signals:
    // The working list changed: a rule added, removed, moved or edited, or the list reloaded.
    void rulesChanged();
    void searchTextChanged();
    void selectionChanged();
    // isSyncing, lastSyncDate or syncError changed.
    void syncStateChanged();

private:
    void setText(const QUuid& id, QString EditableRule::*field, const QString& text);
    void scheduleAutosave(const QUuid& id);
    void cancelAutosave(const QUuid& id);
    void autosaveDue(const QUuid& id);
    QString query() const;
    void dropHiddenSelection();
    void finishSync(const QFuture<void>& upload);
    void failSync(std::exception_ptr error);

    AppSettings& settings_;
    platform::Scheduler& scheduler_;
    const platform::Clock& clock_;
    VocabularySyncEnvironment environment_;

    QList<EditableRule> items_;
    QString searchText_;
    bool isSyncing_ = false;
    std::optional<QDateTime> lastSyncDate_;
    std::optional<QString> syncError_;
    std::optional<QUuid> selectedRule_;
    QHash<QUuid, std::shared_ptr<platform::ScheduledTask>> autosaveTasks_;
};

}  // namespace ondral
