/*
 * Builds the Vocabulary settings page over a VocabularyEditorModel it owns and keeps the widgets
 * in step with that model through the update slots connected to its signals. Footer buttons and
 * row actions call the model directly. The model's change signals then drive updateRows,
 * updateSelection and updateSyncState, which redraw from the model's state. updateRows matches row
 * widgets to the filtered rules by id: it reuses the rows held in rows_, makes the missing ones,
 * and schedules the rest for deletion after moving focus off them. The file also holds a small
 * spinner, painted from a looping animation, and the footer bar, whose fill follows a hover fade.
 */
#include "vocabulary/VocabularySettingsSection.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SplitRowLayout.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "core/AppSettings.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "overlay/SettingsSearchField.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/SymbolIcons.h"
#include "vocabulary/HoverFade.h"
#include "vocabulary/VocabularyRuleRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ondral {

namespace {

constexpr qreal kFooterRadius = 6;
constexpr int kSpinnerSize = 16;
constexpr int kRuleListMinimumHeight = 280;

// A small turning arc, for as long as it is shown.
class Spinner final : public QWidget {
public:
    // One turn of 0 to 360 takes 1000 ms, and a loop count of -1 repeats it until stopped; each
    // new value repaints the widget.
    explicit Spinner(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("syncSpinner"));
        setFixedSize(kSpinnerSize, kSpinnerSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // The animation runs only while the spinner is visible, so a hidden spinner schedules no
    // repaints.
    void showEvent(QShowEvent*) override { turn_->start(); }
    void hideEvent(QHideEvent*) override { turn_->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesignSystem::Colors::white90(), 2, Qt::SolidLine, Qt::RoundCap));
        // Insetting by 2 px on each side keeps the 2 px round-capped pen inside the 16 by 16
        // widget.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        // QPainter takes angles in sixteenths of a degree, and positive angles run
        // counter-clockwise, so the negated start turns the arc clockwise: a value of 90 gives a
        // start of -1440.
        const int start = -qRound(turn_->currentValue().toReal() * 16);
        // The arc spans 270 degrees, which leaves a quarter gap that makes the turning visible.
        painter.drawArc(ring, start, 270 * 16);
    }

private:
    QVariantAnimation* turn_;
};

// Scrolls the page that holds `widget` so it shows, once the layout has
// made room for it.
void bringIntoView(QWidget& widget)
{
    // The zero-delay timer waits for the event loop, after pending layout work has sized the
    // widget. Because the widget is the timer's context, the lambda is dropped if the widget is
    // destroyed first.
    QTimer::singleShot(0, &widget, [target = &widget] {
        for (QWidget* up = target->parentWidget(); up; up = up->parentWidget()) {
            // Only the nearest enclosing scroll area whose content widget contains the target is
            // scrolled, and the climb stops there.
            if (auto* page = qobject_cast<QScrollArea*>(up); page && page->widget() && page->widget()->isAncestorOf(target)) {
                // No horizontal margin, and a 12 px vertical margin above and below the target.
                page->ensureWidgetVisible(target, 0, 12);
                return;
            }
        }
    });
}

StyledButton* makeButton(const QString& text, const QString& symbol, QWidget* parent)
{
    // Every button made here has the Primary style; a 12 by 12 icon tinted white90 is added only
    // when a symbol name is given.
    auto* button = new StyledButton(text, {CustomButtonStyle::Style::Primary}, parent);
    if (!symbol.isEmpty()) {
        button->setIcon(platform::SymbolIcons::icon(symbol, DesignSystem::Colors::white90()));
        button->setIconSize(QSize(12, 12));
    }
    return button;
}

}  // namespace

VocabularyFooterBar::VocabularyFooterBar(QWidget* parent)
    : QWidget(parent), hover_(new HoverFade(*this, 0.15))
{
    setObjectName(QStringLiteral("vocabularyFooter"));
}

bool VocabularyFooterBar::isHovered() const
{
    return hover_->isHovered();
}

qreal VocabularyFooterBar::fillOpacity() const
{
    // Scales the hover fade's progress by half, so a progress of 1 gives 0.5 and paintEvent draws
    // white10 at half of its own alpha.
    return 0.5 * hover_->progress();
}

void VocabularyFooterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = DesignSystem::Colors::white10();
    // This multiplies the colour's existing alpha rather than replacing it, so the fill is never
    // stronger than white10 itself.
    fill.setAlphaF(fill.alphaF() * static_cast<float>(fillOpacity()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(overlay::roundedRect(rect(), kFooterRadius));
    // The frame is a 1 px white08 stroke drawn inside the same rounded rectangle that is filled
    // above, and it is drawn whatever the hover state.
    overlay::strokeInside(painter, rect(), kFooterRadius, DesignSystem::Colors::white08(), 1);
}

// Delegates to the full constructor with the main scheduler, the system clock and the standard
// sync environment.
VocabularySettingsSection::VocabularySettingsSection(AppSettings& settings, QWidget* parent)
    : VocabularySettingsSection(settings, platform::Scheduler::main(), platform::Clock::system(),
                                VocabularySyncEnvironment::standard(), parent)
{
}

VocabularySettingsSection::VocabularySettingsSection(AppSettings& settings, platform::Scheduler& scheduler,
                                                     const platform::Clock& clock,
                                                     VocabularySyncEnvironment environment, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<VocabularyEditorModel>(settings, scheduler, clock, std::move(environment)))
{
    using SettingsKitUI::Binding;
    setObjectName(QStringLiteral("vocabularySettingsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    enableToggle_ = new SettingsKitUI::SettingsToggle(
        QStringLiteral("Enable Custom Vocabulary"), QStringLiteral("Replace commonly incorrect words and phrases before pasting"),
        Binding<bool>::of(settings, &AppSettings::vocabularyEnabled, &AppSettings::setVocabularyEnabled,
                          &AppSettings::settingChanged));
    layout->addWidget(new SettingsKitUI::SettingsGroup(QStringLiteral("Custom Vocabulary"), enableToggle_, this));

    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("ruleEditor"));
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(10);

    VocabularyEditorModel* model = model_.get();
    searchField_ = new SettingsSearchField(Binding<QString>::of(*model, &VocabularyEditorModel::searchText,
                                                                &VocabularyEditorModel::setSearchText,
                                                                &VocabularyEditorModel::searchTextChanged),
                                           QStringLiteral("Search rules…"), editor);
    editorLayout->addWidget(searchField_);

    auto* rowsHolder = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHolder);
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(5);
    // Said in the list's place when it shows no row.
    emptyNote_ = new QLabel(rowsHolder);
    emptyNote_->setObjectName(QStringLiteral("emptyNote"));
    emptyNote_->setTextFormat(Qt::PlainText);
    emptyNote_->setWordWrap(true);
    emptyNote_->setAlignment(Qt::AlignCenter);
    emptyNote_->setContentsMargins(16, 24, 16, 24);
    SettingsKitUI::styleLabel(*emptyNote_, DesignSystem::Fonts::systemFont(12), DesignSystem::Colors::white70());
    // The note and the stretch after it are always the last two items of rowsLayout_. updateRows
    // inserts each row at count() - 2, so rows stay in order above them.
    rowsLayout_->addWidget(emptyNote_);
    rowsLayout_->addStretch(1);
    ruleList_ = SettingsKitUI::themedScrollArea(rowsHolder, QStringLiteral("ruleList"), editor);
    ruleList_->setMinimumHeight(kRuleListMinimumHeight);
    editorLayout->addWidget(ruleList_, 1);

    footer_ = new VocabularyFooterBar(editor);
    auto* footerColumn = new QVBoxLayout(footer_);
    footerColumn->setContentsMargins(12, 12, 12, 12);
    footerColumn->setSpacing(8);
    // Save and Sync to Cloud go under Add Rule and Delete where the page is narrow.
    auto* footerLayout = new SettingsKitUI::SplitRowLayout;
    footerLayout->setSpacing(8);
    footerColumn->addLayout(footerLayout);
    addButton_ = makeButton(QStringLiteral("Add Rule"), QStringLiteral("plus"), footer_);
    deleteButton_ = new StyledButton(QStringLiteral("Delete"), DestructiveButtonStyle{}, footer_);
    deleteButton_->setIcon(platform::SymbolIcons::icon(QStringLiteral("trash"), DestructiveButtonStyle::label()));
    deleteButton_->setIconSize(QSize(12, 12));
    saveButton_ = makeButton(QStringLiteral("Save"), {}, footer_);
    syncButton_ = makeButton(QStringLiteral("Sync to Cloud"), QStringLiteral("arrow.triangle.2.circlepath"), footer_);
    syncButton_->setAccessibleName(QStringLiteral("Sync to Cloud"));
    // The spinner is a child of the sync button, centred by a layout set on the button itself, and
    // it stays hidden until updateSyncState shows it.
    spinner_ = new Spinner(syncButton_);
    spinner_->hide();
    auto* spinnerLayout = new QHBoxLayout(syncButton_);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    footerLayout->addLeading(addButton_);
    footerLayout->addLeading(deleteButton_);
    footerLayout->addTrailing(saveButton_);
    footerLayout->addTrailing(syncButton_);
    editorLayout->addWidget(footer_);

    // In the bar, under the button that started the upload.
    syncStatus_ = new QLabel(footer_);
    syncStatus_->setObjectName(QStringLiteral("syncStatus"));
    syncStatus_->setTextFormat(Qt::PlainText);  // it quotes the server's reply
    syncStatus_->setWordWrap(true);
    syncStatus_->setFont(DesignSystem::Fonts::systemFont(11));
    // Selectable by mouse so a failure message can be copied.
    syncStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    footerColumn->addWidget(syncStatus_);

    rulesGroup_ = new SettingsKitUI::SettingsGroup(QStringLiteral("Vocabulary Rules"), editor, this);
    layout->addWidget(rulesGroup_);
    layout->addStretch(1);

    // beginEditing looks the new id up in rows_, so the keyboard moves into the rule only if a row
    // for it exists by the time addRule returns.
    connect(addButton_, &QAbstractButton::clicked, this, [this] { beginEditing(model_->addRule()); });
    connect(deleteButton_, &QAbstractButton::clicked, model, &VocabularyEditorModel::deleteSelectedRule);
    connect(saveButton_, &QAbstractButton::clicked, model, &VocabularyEditorModel::saveRules);
    connect(syncButton_, &QAbstractButton::clicked, model, &VocabularyEditorModel::syncToCloud);
    connect(model, &VocabularyEditorModel::rulesChanged, this, &VocabularySettingsSection::updateRows);
    connect(model, &VocabularyEditorModel::searchTextChanged, this, &VocabularySettingsSection::updateRows);
    connect(model, &VocabularyEditorModel::selectionChanged, this, &VocabularySettingsSection::updateSelection);
    connect(model, &VocabularyEditorModel::syncStateChanged, this, &VocabularySettingsSection::updateSyncState);
    // Only the vocabularyEnabled key concerns this page; every other key is ignored.
    connect(&settings, &AppSettings::settingChanged, this, [this](const QString& key) {
        if (key == QLatin1String("vocabularyEnabled"))
            updateEnabled();
    });

    // No model signal has fired yet, so each update runs once here to bring the widgets to the
    // model's current state.
    updateEnabled();
    updateRows();
    updateSelection();
    updateSyncState();
}

VocabularySettingsSection::~VocabularySettingsSection() = default;

void VocabularySettingsSection::showEvent(QShowEvent* event)
{
    // Coming on screen (not a window's return from being minimised) shows the stored list.
    if (!event->spontaneous())
        model_->loadRules();
    // The base class still receives every show event, spontaneous or not.
    QWidget::showEvent(event);
}

void VocabularySettingsSection::keyPressEvent(QKeyEvent* event)
{
    // A field takes its own Delete key; this one reached the page from a row or a button.
    if (event->keyCombination() == QKeyCombination(Qt::Key_Delete) && model_->selectedRule()) {
        model_->deleteSelectedRule();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<VocabularyRuleRow*> VocabularySettingsSection::rows() const
{
    QList<VocabularyRuleRow*> shown;
    // Walks the layout in display order. The note is a QLabel and the stretch has no widget, so
    // the cast turns both into null and they are skipped.
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        if (auto* row = qobject_cast<VocabularyRuleRow*>(rowsLayout_->itemAt(i)->widget()))
            shown << row;
    }
    return shown;
}

VocabularyRuleRow* VocabularySettingsSection::makeRow(const QUuid& id)
{
    using SettingsKitUI::Binding;
    VocabularyEditorModel* model = model_.get();
    // Both fields address their rule by id: once the rule is gone they read
    // nothing and write nowhere.
    const auto text = [model, id](QString VocabularyEditorModel::EditableRule::*field) {
        return [model, id, field] {
            const std::optional<VocabularyEditorModel::EditableRule> rule = model->rule(id);
            return rule ? (*rule).*field : QString();
        };
    };
    auto* row = new VocabularyRuleRow(
        Binding<QString>(text(&VocabularyEditorModel::EditableRule::incorrect),
                         [model, id](const QString& value) { model->setIncorrect(id, value); }),
        Binding<QString>(text(&VocabularyEditorModel::EditableRule::correct),
                         [model, id](const QString& value) { model->setCorrect(id, value); }));
    // A click only selects the rule in the model; the highlight follows from selectionChanged
    // through updateSelection.
    connect(row, &VocabularyRuleRow::activated, model, [model, id] { model->setSelectedRule(id); });
    return row;
}

void VocabularySettingsSection::updateRows()
{
    VocabularyEditorModel* model = model_.get();
    // `shown` is the list after the search filter, while `count` is the size of the whole list;
    // the move buttons use the latter.
    const QList<VocabularyEditorModel::EditableRule> shown = model->filteredRules();
    const qsizetype count = model->items().size();

    const QList<VocabularyRuleRow*> before = rows();
    QHash<QUuid, VocabularyRuleRow*> kept;
    for (VocabularyRuleRow* row : before)
        rowsLayout_->removeWidget(row);
    for (const VocabularyEditorModel::EditableRule& rule : shown) {
        // take() removes the id from rows_, so once the loop ends rows_ holds exactly the rows
        // whose rules are no longer shown.
        VocabularyRuleRow* row = rows_.take(rule.id);
        if (!row)
            row = makeRow(rule.id);
        const QUuid id = rule.id;
        // Move buttons follow the place in the whole list, whatever the search shows.
        const qsizetype at = model->position(id).value_or(0);
        // The move closure reads the rule's position at click time, so it still moves the right
        // rule after the list has changed since the row was built.
        const auto move = [model, id](int by) {
            return [model, id, by] {
                if (const std::optional<qsizetype> from = model->position(id))
                    model->moveRule(*from, *from + by);
            };
        };
        // With three rules, the row at 0 gets no up action, the row at 2 (count - 1) gets no down
        // action, and every row gets its delete action.
        row->setActions(at > 0 ? VocabularyRuleRow::Action(move(-1)) : VocabularyRuleRow::Action(),
                        at < count - 1 ? VocabularyRuleRow::Action(move(+1)) : VocabularyRuleRow::Action(),
                        [model, id] { model->deleteRule(id); });
        row->refresh();
        row->setSelected(model->selectedRule() == id);
        rowsLayout_->insertWidget(rowsLayout_->count() - 2, row);
        row->show();
        kept.insert(id, row);
    }
    // The empty-list text takes precedence over the no-match text, which quotes the trimmed
    // search. When rows are shown the text is left unchanged, but the note is hidden.
    if (model->items().isEmpty())
        emptyNote_->setText(QStringLiteral("No rules yet. Add one with \u201cAdd Rule\u201d."));
    else if (shown.isEmpty())
        emptyNote_->setText(QStringLiteral("No rule matches \u201c%1\u201d.").arg(model->searchText().trimmed()));
    emptyNote_->setVisible(shown.isEmpty());
    // Rows of rules no longer shown go; a row may be the sender of this very change.
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        VocabularyRuleRow* gone = it.value();
        // Focus is moved before the row hides; otherwise Qt would hand it on by itself.
        if (gone->isAncestorOf(QApplication::focusWidget()))
            focusAfterRemoving(it.key(), before.indexOf(gone), before)->setFocus(Qt::OtherFocusReason);
        gone->hide();
        gone->deleteLater();
    }
    // rows_ now maps exactly the ids whose rows are in the layout.
    rows_ = kept;
}

QWidget* VocabularySettingsSection::focusAfterRemoving(const QUuid& id, qsizetype at,
                                                       const QList<VocabularyRuleRow*>& before) const
{
    // Left to Qt, the focus would go on to the next widget in the chain,
    // often another rule's field with its text selected, which the next key
    // press overwrites.
    if (model_->rule(id))
        return searchField_->lineEdit();  // an edit made the rule stop matching the search
    // This runs after updateRows has refilled the layout, so `shown` is the new list. With before
    // = [A, B, C] and B removed, C's delete button takes the focus; with C removed, B's does; with
    // no row left, Add Rule does.
    const QList<VocabularyRuleRow*> shown = rows();
    for (qsizetype i = at + 1; i < before.size(); ++i) {
        if (shown.contains(before[i]))
            return before[i]->deleteButton();  // the row that takes its place
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (shown.contains(before[i]))
            return before[i]->deleteButton();
    }
    return addButton_;
}

void VocabularySettingsSection::beginEditing(const QUuid& id)
{
    // A rule the search hides has no row to go to.
    if (VocabularyRuleRow* row = rows_.value(id)) {
        row->incorrectField()->setFocus(Qt::OtherFocusReason);
        // The scroll is deferred, because a row made just now has no geometry yet.
        bringIntoView(*row);
    }
}

void VocabularySettingsSection::updateSelection()
{
    const std::optional<QUuid> selected = model_->selectedRule();
    // Comparing the optional with each key deselects every row when nothing is selected.
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        it.value()->setSelected(selected == it.key());
    // Delete is enabled only while a rule is selected.
    deleteButton_->setEnabled(selected.has_value());
}

void VocabularySettingsSection::updateSyncState()
{
    const bool syncing = model_->isSyncing();
    // The button stays enabled while it turns (the model takes no second
    // upload meanwhile): disabled, it would hand its focus on to the next
    // widget, a rule's field with its text selected.
    syncButton_->setText(syncing ? QString() : QStringLiteral("Sync to Cloud"));
    syncButton_->setIcon(syncing ? QIcon()
                                 : platform::SymbolIcons::icon(QStringLiteral("arrow.triangle.2.circlepath"),
                                                               DesignSystem::Colors::white90()));
    // While it turns, the spinner alone fills the button inside its padding.
    syncButton_->setMinimumSize(syncing ? QSize(kSpinnerSize + 2 * CustomButtonStyle::kPaddingH,
                                                kSpinnerSize + 2 * CustomButtonStyle::kPaddingV)
                                        : QSize(0, 0));
    spinner_->setVisible(syncing);

    QString status;
    QColor color = DesignSystem::Colors::white50();
    // An error wins over the date of the last successful sync. The date shows only while no upload
    // runs, and with neither, the status is empty and the line hides.
    if (const std::optional<QString> error = model_->syncError()) {
        status = QStringLiteral("Sync failed: ") + *error;
        color = DesignSystem::SystemColors::red();
    } else if (const std::optional<QDateTime> last = model_->lastSyncDate(); last && !syncing) {
        // The date is shown in local time, in the locale's short format.
        status = QStringLiteral("Last synced ") + QLocale().toString(last->toLocalTime(), QLocale::ShortFormat);
    }
    QPalette palette = syncStatus_->palette();
    palette.setColor(QPalette::WindowText, color);
    syncStatus_->setPalette(palette);
    // `changed` must be read before setText. The line scrolls into view only when its text changes
    // to something non-empty, so repeated state signals with the same text do not scroll the page.
    const bool changed = status != syncStatus_->text();
    syncStatus_->setText(status);
    syncStatus_->setVisible(!status.isEmpty());
    if (changed && !status.isEmpty())
        bringIntoView(*syncStatus_);
}

void VocabularySettingsSection::updateEnabled()
{
    // The whole rules group shows only while the vocabulary setting is on.
    rulesGroup_->setVisible(model_->settings().vocabularyEnabled());
}

}  // namespace ondral
