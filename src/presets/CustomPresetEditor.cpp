/*
 * Builds the modal sheet for creating or editing a custom preset and keeps its widgets in step
 * with a CustomPresetDraft. Each edit is copied into the draft; updateState then rewrites the
 * three counters, colours any counter that is over its limit, and enables saving only when the
 * draft has no invalid reason. Saving builds the preset using the injected clock's time and passes
 * it to the onSave callback before accepting. Close and Cancel reject at once, while Escape goes
 * through a discard check. The small widget classes here only draw and forward clicks; the draft
 * stays the single holder of the values.
 */
#include "presets/CustomPresetEditor.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "overlay/SettingsSearchField.h"
#include "overlay/SettingsTextEditorBackground.h"
#include "platform/Clock.h"
#include "platform/SymbolIcons.h"
#include "presets/CustomPresetDraft.h"
#include "presets/PresetViewSupport.h"
#include "presets/PlainSymbolButton.h"
#include "presets/SymbolPicker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ondral {

namespace {

using DesignSystem::Fonts::systemFont;

// Corner radius of the instructions note's background fill.
constexpr qreal kCardRadius = 8;

// A label in the text colour of its surroundings.
QLabel* makeLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so a title containing markup is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A label in the subdued text colour of its surroundings.
PaletteLabel* makeSubduedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    return new PaletteLabel(text, font, SettingsKitUI::secondaryColor(), parent);
}

// A titled block of the form: the label, the control(s), and the counter.
QVBoxLayout* makeSection(QVBoxLayout* form)
{
    // The section is added to the form immediately, so sections appear in the order they are
    // created.
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    form->addLayout(section);
    return section;
}

// The note at the top of the form, read before anything is typed: a symbol
// and what becomes of the instructions, on a faint accent fill.
class InstructionsNote final : public QWidget {
public:
    explicit InstructionsNote(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("instructionsNote"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(8);
        auto* symbol = new QLabel(this);
        // The symbol is rendered for the widget's device pixel ratio so that it matches the
        // screen's density.
        symbol->setPixmap(platform::SymbolIcons::pixmap(QStringLiteral("info.circle"), QSize(12, 12),
                                                        DesignSystem::SystemColors::blue(), devicePixelRatioF()));
        layout->addWidget(symbol, 0, Qt::AlignTop);
        PaletteLabel* text = makeSubduedLabel(kCustomInstructionsNotApplied, systemFont(11), this);
        text->setObjectName(QStringLiteral("instructionsNotApplied"));
        text->setWordWrap(true);
        layout->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints only a rounded accent-tinted fill. The layout's 12-pixel margins keep the symbol
        // and the text inside it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignSystem::Colors::accent10());
        painter.drawPath(overlay::roundedRect(rect(), kCardRadius));
    }
};

}  // namespace

// ---- SettingsInputField ----

SettingsInputField::SettingsInputField(const QString& placeholder, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsInputField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(placeholder);
    stylePlainField(*field_);
    layout->addWidget(field_);
    // Giving focus to the wrapper widget moves it to the line edit inside.
    setFocusProxy(field_);
}

void SettingsInputField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The wrapper draws the field frame, and the 10/8 layout margins keep the line edit inside
    // that frame.
    overlay::paintFieldFrame(painter, rect());
}

// ---- ExamplePresetCard ----

ExamplePresetCard::ExamplePresetCard(const PresetExample& example, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("examplePresetCard"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makeLabel(example.title, systemFont(12, QFont::DemiBold), this));
    auto* text = makeSubduedLabel(example.cardText, systemFont(11), this);
    text->setObjectName(QStringLiteral("exampleText"));
    text->setWordWrap(true);  // the card texts fit in two lines at the editor's width
    texts->addWidget(text);
    layout->addLayout(texts, 1);

    auto* use = new QPushButton(QStringLiteral("Use"), this);
    use->setObjectName(QStringLiteral("useExampleButton"));
    // Each card's button reads just "Use", so the accessible name adds the title, for example `Use
    // Code Review`.
    use->setAccessibleName(QStringLiteral("Use %1").arg(example.title));
    use->setFont(systemFont(11));
    use->setFlat(true);
    use->setCursor(Qt::PointingHandCursor);
    // Gives the button a borderless link look in the accent colour. With no border, an underline
    // is what marks keyboard focus.
    use->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0 2px; }"
                                      "QPushButton:focus { text-decoration: underline; }")
                           .arg(DesignSystem::Colors::accent().name()));
    layout->addWidget(use);
    use_ = use;
    // The card only forwards the click as `used`; the editor decides what using an example does.
    connect(use, &QAbstractButton::clicked, this, &ExamplePresetCard::used);
}

void ExamplePresetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    overlay::paintFieldFrame(painter, rect());
}

// ---- PresetIconButton ----

PresetIconButton::PresetIconButton(QWidget* parent) : PaintedButton(parent)
{
    setObjectName(QStringLiteral("presetIconButton"));
    setAccessibleName(QStringLiteral("Choose an Icon"));
    setToolTip(QStringLiteral("Choose an Icon"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Fixed at its size hint so that layouts never stretch the square icon tile.
    setFixedSize(sizeHint());
}

void PresetIconButton::setSymbol(const QString& symbol)
{
    // The accessible description exposes the symbol name, and update repaints so the new symbol
    // appears immediately.
    symbol_ = symbol;
    setAccessibleDescription(symbol);
    update();
}

void PresetIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignSystem::Colors::white05());
    painter.drawPath(overlay::roundedRect(bounds, 8));

    // The symbol as a mask, filled with a gradient from blue at its top left
    // to purple at its bottom right.
    constexpr qreal kSymbol = 28;
    const qreal ratio = devicePixelRatioF();
    // The image is rendered in device pixels. At a ratio of 2, the 28-point symbol becomes 56 by
    // 56 pixels, and setDevicePixelRatio below makes it draw back at 28 logical points.
    const int side = qCeil(kSymbol * ratio);
    QImage symbol = platform::SymbolIcons::image(symbol_, QSize(side, side), Qt::white);
    {
        QPainter tint(&symbol);
        // SourceIn keeps the symbol's alpha and replaces its white with the gradient, so only the
        // symbol's shape is tinted.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(0, 0, side, side);
        gradient.setColorAt(0, DesignSystem::SystemColors::blue());
        gradient.setColorAt(1, DesignSystem::SystemColors::purple());
        tint.fillRect(symbol.rect(), gradient);
    }
    symbol.setDevicePixelRatio(ratio);
    // Dimmed to 70% while pressed. Opacity is reset before the focus ring is drawn, so the ring is
    // never dimmed.
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    // Centred in the tile whatever the button's size.
    painter.drawImage(QRectF(bounds.center() - QPointF(kSymbol / 2, kSymbol / 2), QSizeF(kSymbol, kSymbol)), symbol);
    painter.setOpacity(1);
    // The ring is inset by one pixel so its stroke stays inside the widget.
    if (showsFocusRing())
        SettingsKitUI::paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), 8,
                                      SettingsKitUI::platformAccentColor().resolve(palette()));
}

// ---- CustomPresetEditor ----

CustomPresetEditor::CustomPresetEditor(std::optional<CustomPreset> editing, OnSave onSave,
                                       const platform::Clock& clock, QWidget* parent)
    : QDialog(parent), draft_(std::move(editing)), onSave_(std::move(onSave)), clock_(clock)
{
    setObjectName(QStringLiteral("customPresetEditor"));
    // Whether a preset is being edited or created decides both the window title here and the save
    // button's label below.
    const QString title = draft_.isEditing() ? QStringLiteral("Edit Custom Preset") : QStringLiteral("Create Custom Preset");
    QVBoxLayout* layout = setUpSheet(*this, title, QSize(600, 700));

    // Header: the icon, the title, the close button.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(12);
    iconButton_ = new PresetIconButton(this);
    // Starts with the draft's icon, which is the default symbol for a new preset.
    iconButton_->setSymbol(draft_.icon);
    header->addWidget(iconButton_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    title_ = makeLabel(title, systemFont(16, QFont::DemiBold), this);
    title_->setObjectName(QStringLiteral("editorTitle"));
    titles->addWidget(title_);
    titles->addWidget(makeSubduedLabel(QStringLiteral("Design your own transcription processing"), systemFont(12), this));
    header->addLayout(titles, 1);
    close_ = makeCloseButton(20, this);
    header->addWidget(close_);
    layout->addLayout(header);
    layout->addWidget(makeDivider(DesignSystem::Colors::white08(), this));

    // The form.
    auto* formWidget = new QWidget;
    auto* form = new QVBoxLayout(formWidget);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(20);
    const QFont labelFont = systemFont(13, QFont::DemiBold);
    const QFont smallFont = systemFont(11);
    form->addWidget(new InstructionsNote(formWidget));

    // Builds one labelled single-line section and hands back its line edit and counter through the
    // reference parameters. It captures locals by reference, so it can only be used inside this
    // constructor.
    const auto addTextField = [&](const QString& label, const QString& placeholder, QLineEdit*& field,
                                  PaletteLabel*& counter, const QString& value) {
        QVBoxLayout* section = makeSection(form);
        section->addWidget(makeLabel(label, labelFont, formWidget));
        auto* input = new SettingsInputField(placeholder, formWidget);
        field = input->lineEdit();
        field->setAccessibleName(label);
        // The initial text is set before any signal is connected. textEdited fires only for user
        // edits anyway, so this call never writes back into the draft.
        field->setText(value);
        section->addWidget(input);
        counter = makeSubduedLabel(QString(), smallFont, formWidget);
        section->addWidget(counter);
    };
    addTextField(QStringLiteral("Name"), QStringLiteral("e.g., Code Review Feedback"), name_, nameCounter_, draft_.name);
    name_->setObjectName(QStringLiteral("nameField"));
    nameCounter_->setObjectName(QStringLiteral("nameCounter"));
    addTextField(QStringLiteral("Description (Optional)"), QStringLiteral("Brief description of what this preset does"),
                 description_, descriptionCounter_, draft_.description);
    description_->setObjectName(QStringLiteral("descriptionField"));
    descriptionCounter_->setObjectName(QStringLiteral("descriptionCounter"));

    QVBoxLayout* instructionsSection = makeSection(form);
    instructionsSection->addWidget(makeLabel(QStringLiteral("Instructions"), labelFont, formWidget));
    instructionsSection->addWidget(
        makeSubduedLabel(QStringLiteral("Tell the AI how to process your transcription"), smallFont, formWidget));
    // Created with the draft's text before its textChanged connection below, so construction does
    // not trigger updateState early.
    instructions_ = new QPlainTextEdit(draft_.instructions);
    instructions_->setObjectName(QStringLiteral("instructionsEditor"));
    instructions_->setAccessibleName(QStringLiteral("Instructions"));
    // Tab moves focus to the next control instead of inserting a tab character into the
    // instructions.
    instructions_->setTabChangesFocus(true);
    auto* instructionsFrame = new SettingsTextEditorBackground(instructions_, formWidget);
    instructionsFrame->setMinimumHeight(120);
    instructionsSection->addWidget(instructionsFrame);
    instructionsCounter_ = makeSubduedLabel(QString(), smallFont, formWidget);
    instructionsCounter_->setObjectName(QStringLiteral("instructionsCounter"));
    instructionsSection->addWidget(instructionsCounter_);

    auto* examplesSection = new QVBoxLayout;
    examplesSection->setSpacing(8);
    form->addLayout(examplesSection);
    examplesSection->addWidget(makeLabel(QStringLiteral("Examples"), labelFont, formWidget));
    for (const PresetExample& example : presetExamples()) {
        auto* card = new ExamplePresetCard(example, formWidget);
        // setPlainText also emits textChanged, so the instructions handler below runs as well and
        // copies the same text into the draft again.
        connect(card, &ExamplePresetCard::used, this, [this, example] {
            draft_.use(example);
            instructions_->setPlainText(draft_.instructions);
            updateState();
        });
        examplesSection->addWidget(card);
        examples_ << card;
    }
    form->addStretch(1);
    // Only the form scrolls; the header and footer stay in place.
    layout->addWidget(SettingsKitUI::themedScrollArea(formWidget, QStringLiteral("editorForm"), this), 1);
    layout->addWidget(makeDivider(DesignSystem::Colors::white08(), this));

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    footer->setSpacing(12);
    cancel_ = new StyledButton(QStringLiteral("Cancel"), {CustomButtonStyle::Style::Secondary}, this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    save_ = new StyledButton(draft_.isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create Preset"),
                             {CustomButtonStyle::Style::Primary}, this);
    save_->setObjectName(QStringLiteral("saveButton"));
    // Why the save button is disabled, beside it.
    invalidReason_ = makeSubduedLabel(QString(), systemFont(11), this);
    invalidReason_->setObjectName(QStringLiteral("invalidReason"));
    invalidReason_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->addWidget(cancel_);
    footer->addStretch(1);
    footer->addWidget(invalidReason_);
    footer->addWidget(save_);
    layout->addLayout(footer);

    // textEdited, unlike textChanged, skips programmatic setText calls, so only typing updates the
    // name and description.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.name = text;
        updateState();
    });
    connect(description_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.description = text;
        updateState();
    });
    connect(instructions_, &QPlainTextEdit::textChanged, this, [this] {
        draft_.instructions = instructions_->toPlainText();
        updateState();
    });
    connect(iconButton_, &QAbstractButton::clicked, this, &CustomPresetEditor::chooseIcon);
    // Close and Cancel reject immediately, without the discard confirmation that only Escape
    // triggers.
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save_, &QAbstractButton::clicked, this, &CustomPresetEditor::save);

    name_->setFocus();
    // Runs once after every widget exists, so the counters, the save button and the reason label
    // show the initial draft's state.
    updateState();
}

CustomPresetEditor::~CustomPresetEditor() = default;

QLabel* CustomPresetEditor::nameCounter() const
{
    return nameCounter_;
}

QLabel* CustomPresetEditor::descriptionCounter() const
{
    return descriptionCounter_;
}

QLabel* CustomPresetEditor::instructionsCounter() const
{
    return instructionsCounter_;
}

QLabel* CustomPresetEditor::invalidReasonLabel() const
{
    return invalidReason_;
}

CustomPresetEditor* CustomPresetEditor::present(QWidget* parent, std::optional<CustomPreset> editing,
                                                const platform::Clock& clock, OnSave onSave)
{
    auto* editor = new CustomPresetEditor(std::move(editing), std::move(onSave), clock, parent);
    // The dialog deletes itself when closed, so the returned pointer is valid only while it is
    // open. open() returns at once and does not block the caller.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->open();
    return editor;
}

void CustomPresetEditor::updateState()
{
    // The error colour is read from the current settings theme on every update.
    const SettingsKitUI::ThemeColor error = SettingsKitUI::settingsTheme(*this).errorColor;
    const auto showCount = [&error](PaletteLabel& counter, const QString& text, bool over) {
        counter.setText(text);
        counter.setColor(over ? error : SettingsKitUI::secondaryColor());
    };
    showCount(*nameCounter_, draft_.nameCounter(), draft_.isNameOverLimit());
    showCount(*descriptionCounter_, draft_.descriptionCounter(), draft_.isDescriptionOverLimit());
    showCount(*instructionsCounter_, draft_.instructionsCounter(), draft_.isInstructionsOverLimit());
    const QString why = draft_.invalidReason();
    // Saving is enabled exactly when the reason is empty. The same text becomes the tooltip, the
    // accessible description and the footer label. An empty reason clears all three and hides the
    // label.
    save_->setEnabled(why.isEmpty());
    save_->setToolTip(why);
    save_->setAccessibleDescription(why);
    invalidReason_->setText(why);
    invalidReason_->setVisible(!why.isEmpty());
}

void CustomPresetEditor::escape()
{
    // When nothing has changed, including a new draft left as it started, Escape closes without
    // asking.
    if (!draft_.hasChanges()) {
        reject();
        return;
    }
    // A confirmation that is still open is brought to the front instead of opening a second one.
    if (discardConfirmation_) {
        discardConfirmation_->raise();
        return;
    }
    // Only the Discard choice rejects the editor. The message differs between editing and
    // creating.
    QMessageBox* box = askBeforeDestroying(this, QStringLiteral("Discard Changes?"),
                                           draft_.isEditing() ? QStringLiteral("Your changes to this preset will be lost.")
                                                              : QStringLiteral("The new preset will be lost."),
                                           QStringLiteral("Discard"), [this] { reject(); });
    box->setObjectName(QStringLiteral("discardConfirmation"));
    discardConfirmation_ = box;
}

void CustomPresetEditor::save()
{
    // This guard is needed because Return reaches save through keyPressEvent even while the button
    // is disabled.
    if (!draft_.isValid())
        return;
    // The creation time comes from the injected clock. The callback is optional, and accept closes
    // the editor either way.
    if (onSave_)
        onSave_(draft_.build(clock_.now()));
    accept();
}

void CustomPresetEditor::chooseIcon()
{
    // Only one picker at a time; clicking the icon again while a picker is held does nothing.
    if (picker_)
        return;
    // The binding gives the picker the draft's current icon as its selection and writes each
    // chosen symbol straight into the draft and the header button.
    auto* picker = new SymbolPicker(
        SettingsKitUI::Binding<QString>([this] { return draft_.icon; },
                                        [this](const QString& symbol) {
                                            draft_.icon = symbol;
                                            iconButton_->setSymbol(symbol);
                                        }),
        presetIconSymbols(), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::WindowModal);
    picker_ = picker;
    picker->open();
}

void CustomPresetEditor::keyPressEvent(QKeyEvent* event)
{
    // Plain Return or Enter saves; with any modifier held, the key falls through to the default
    // handling. save itself refuses an invalid draft.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    // Escape is intercepted so it goes through escape's discard check instead of QDialog's
    // immediate reject.
    if (event->keyCombination() == QKeyCombination(Qt::Key_Escape)) {
        escape();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ondral
