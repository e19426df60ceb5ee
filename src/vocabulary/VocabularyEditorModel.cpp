/*
 * Edits the global vocabulary rules held in the app settings. loadRules copies the stored rules
 * into an editable list; edits, moves and deletes change that list, and saveRules writes the whole
 * list back. Text edits are saved after a delay through the scheduler, with one pending task per
 * rule, and only once both sides of the edited rule are filled; moves and deletes save at once.
 * The selection is dropped whenever its rule stops matching the search. syncToCloud saves first,
 * then uploads the stored rules and reports the outcome through syncStateChanged.
 */
#include "vocabulary/VocabularyEditorModel.h"

#include "core/AppSettings.h"
#include "core/DeviceIdentifier.h"
#include "core/FutureWatch.h"
#include "core/HTTPClient.h"
#include "core/HTTPEndpoint.h"
#include "core/HTTPError.h"
#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "vocabulary/VocabularyService.h"
#include "vocabulary/VocabularyServiceError.h"

namespace ondral {

namespace {

// Whether the search `query` (trimmed, lower-cased) shows `rule`.
bool matches(const VocabularyEditorModel::EditableRule& rule, const QString& query)
{
    // query() has already trimmed and lower-cased the search, so only the rule text is lowered
    // here. An empty query shows every rule.
    return query.isEmpty() || rule.incorrect.toLower().contains(query) || rule.correct.toLower().contains(query);
}

bool isComplete(const VocabularyEditorModel::EditableRule& rule)
{
    // A side that holds only spaces counts as blank, so a rule like "  " to "x" is not complete
    // and is not autosaved.
    return !rule.incorrect.trimmed().isEmpty() && !rule.correct.trimmed().isEmpty();
}

// The error as the log names it: the case and its payload for the client's own errors.
QString logText(std::exception_ptr error)
{
    // Rethrowing lets the service's own error type give its detailed debug description; any other
    // error falls back to the general log description.
    try {
        std::rethrow_exception(error);
    } catch (const VocabularyServiceError& e) {
        return e.debugDescription();
    } catch (...) {
        return logDescription(error);
    }
}

}  // namespace

VocabularySyncEnvironment VocabularySyncEnvironment::standard()
{
    // Each part is a function called when it is needed, so the service URL, device id and client
    // are read at sync time, not when the environment is built.
    return {[] { return ServiceConfig::standard().supabaseURL(); },
            [] { return DeviceIdentifier::standard().current(); }, [] { return HTTPClient::defaultClient(); }};
}

VocabularyEditorModel::VocabularyEditorModel(AppSettings& settings, platform::Scheduler& scheduler,
                                             const platform::Clock& clock, VocabularySyncEnvironment environment,
                                             QObject* parent)
    : QObject(parent), settings_(settings), scheduler_(scheduler), clock_(clock), environment_(std::move(environment))
{
}

VocabularyEditorModel::~VocabularyEditorModel()
{
    // The page may go before a pending autosave comes due; its rule is
    // saved now rather than lost.
    bool due = false;
    // Every pending task is cancelled so that none fires on a destroyed model. A single save
    // covers all the pending rules, and it happens only if at least one of them is complete, the
    // same test autosaveDue applies.
    for (auto it = autosaveTasks_.cbegin(); it != autosaveTasks_.cend(); ++it) {
        it.value()->cancel();
        const std::optional<EditableRule> pending = rule(it.key());
        due = due || (pending && isComplete(*pending));
    }
    if (due)
        saveRules();
}

std::optional<VocabularyEditorModel::EditableRule> VocabularyEditorModel::rule(const QUuid& id) const
{
    if (const std::optional<qsizetype> at = position(id))
        return items_[*at];
    return std::nullopt;
}

std::optional<qsizetype> VocabularyEditorModel::position(const QUuid& id) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id)
            return i;
    }
    return std::nullopt;
}

void VocabularyEditorModel::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    // The selection is checked against the new search, so a rule the search hides does not stay
    // selected.
    dropHiddenSelection();
    emit searchTextChanged();
}

QString VocabularyEditorModel::query() const
{
    return searchText_.trimmed().toLower();
}

QList<VocabularyEditorModel::EditableRule> VocabularyEditorModel::filteredRules() const
{
    const QString q = query();
    QList<EditableRule> shown;
    for (const EditableRule& r : items_) {
        if (matches(r, q))
            shown.append(r);
    }
    return shown;
}

bool VocabularyEditorModel::isShown(const QUuid& id) const
{
    const std::optional<EditableRule> found = rule(id);
    return found && matches(*found, query());
}

void VocabularyEditorModel::setSelectedRule(const std::optional<QUuid>& id)
{
    // An id that is unknown or hidden by the search selects nothing, so asking to select a
    // filtered-out rule clears the selection.
    const std::optional<QUuid> selection = id && isShown(*id) ? id : std::nullopt;
    if (selection == selectedRule_)
        return;
    selectedRule_ = selection;
    emit selectionChanged();
}

void VocabularyEditorModel::dropHiddenSelection()
{
    if (selectedRule_ && !isShown(*selectedRule_))
        setSelectedRule(std::nullopt);
}

void VocabularyEditorModel::loadRules()
{
    items_.clear();
    for (const VocabularyRule& stored : settings_.vocabularyGlobal())
        items_.append(EditableRule{stored.id, stored.incorrect, stored.correct});
    dropHiddenSelection();
    emit rulesChanged();
}

void VocabularyEditorModel::saveRules()
{
    VocabularyRules rules;
    rules.reserve(items_.size());
    for (const EditableRule& r : items_)
        rules.append(VocabularyRule{r.id, r.incorrect, r.correct});
    settings_.setVocabularyGlobal(rules);
}

QUuid VocabularyEditorModel::addRule()
{
    const QUuid id = QUuid::createUuid();
    // The new rule starts with both sides empty and is not saved here; it reaches the settings
    // with the next save of the whole list.
    items_.append(EditableRule{id, {}, {}});
    emit rulesChanged();
    return id;
}

void VocabularyEditorModel::moveRule(qsizetype from, qsizetype to)
{
    const qsizetype count = items_.size();
    // Equal or out-of-range indexes are ignored. For three rules a, b, c, moving 0 to 2 gives b,
    // c, a.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    items_.move(from, to);
    // Rules apply in their order, and nothing on the page says a move waits for Save.
    saveRules();
    emit rulesChanged();
}

void VocabularyEditorModel::deleteRule(const QUuid& id)
{
    items_.removeIf([&](const EditableRule& r) { return r.id == id; });
    // The rule's pending autosave is cancelled because the save that follows covers it; an unknown
    // id removes nothing but still saves and emits.
    cancelAutosave(id);
    saveRules();
    dropHiddenSelection();
    emit rulesChanged();
}

void VocabularyEditorModel::deleteSelectedRule()
{
    if (!selectedRule_)
        return;
    const QUuid id = *selectedRule_;
    // The selection is cleared first, so selectionChanged fires before the rule is removed.
    setSelectedRule(std::nullopt);
    deleteRule(id);
}

void VocabularyEditorModel::setIncorrect(const QUuid& id, const QString& text)
{
    setText(id, &EditableRule::incorrect, text);
}

void VocabularyEditorModel::setCorrect(const QUuid& id, const QString& text)
{
    setText(id, &EditableRule::correct, text);
}

void VocabularyEditorModel::setText(const QUuid& id, QString EditableRule::*field, const QString& text)
{
    const std::optional<qsizetype> at = position(id);
    if (!at)
        return;
    // The member pointer picks which side is written, so both setters share the autosave and
    // selection handling.
    items_[*at].*field = text;
    scheduleAutosave(id);
    dropHiddenSelection();
    emit rulesChanged();
}

void VocabularyEditorModel::scheduleAutosave(const QUuid& id)
{
    cancelAutosave(id);
    // Each edit restarts its rule's delay, so steady typing saves once, kAutosaveDelay after the
    // last edit.
    autosaveTasks_.insert(id, scheduler_.after(kAutosaveDelay, [this, id] { autosaveDue(id); }));
}

void VocabularyEditorModel::cancelAutosave(const QUuid& id)
{
    if (const auto task = autosaveTasks_.take(id))
        task->cancel();
}

void VocabularyEditorModel::autosaveDue(const QUuid& id)
{
    // A rule that is still incomplete, or was deleted, is not saved when its delay ends, but its
    // task entry is removed either way.
    if (const std::optional<EditableRule> edited = rule(id); edited && isComplete(*edited))
        saveRules();
    autosaveTasks_.remove(id);
}

void VocabularyEditorModel::syncToCloud()
{
    // A second sync request while one is running is ignored.
    if (isSyncing_)
        return;
    isSyncing_ = true;
    syncError_.reset();
    emit syncStateChanged();

    saveRules();
    const QString deviceId = environment_.deviceId();
    // A URL that isHttpURL rejects fails the sync with invalidURL before any request is made;
    // failSync also clears isSyncing_.
    const QUrl baseURL(environment_.serviceURL() + QStringLiteral("/functions/v1"), QUrl::StrictMode);
    if (!isHttpURL(baseURL))
        return failSync(std::make_exception_ptr(VocabularyServiceError::invalidURL()));

    // The upload sends what saveRules has just stored, read back from the settings.
    const VocabularyService service(baseURL, deviceId, environment_.makeClient());
    whenEnded(service.sync(settings_.vocabularyGlobal()), this, [this](const QFuture<void>& upload) { finishSync(upload); });
}

void VocabularyEditorModel::finishSync(const QFuture<void>& upload)
{
    try {
        // Any exception valueOf throws for the finished upload goes to failSync, so no sync date
        // is recorded.
        valueOf(upload, std::make_exception_ptr(URLLoadingError(URLLoadingError::Code::Cancelled)));
    } catch (...) {
        return failSync(std::current_exception());
    }
    // The success time comes from the injected clock.
    lastSyncDate_ = clock_.now();
    AppLogger::log(LogLevel::Info, LogCategory::Settings, QStringLiteral("Successfully synced vocabulary rules to backend"));
    isSyncing_ = false;
    emit syncStateChanged();
}

void VocabularyEditorModel::failSync(std::exception_ptr error)
{
    syncError_ = errorDescription(error);
    AppLogger::log(LogLevel::Error, LogCategory::Settings,
                   [&] { return QStringLiteral("Failed to sync vocabulary rules: ") + logText(error); });
    isSyncing_ = false;
    emit syncStateChanged();
}

}  // namespace ondral
