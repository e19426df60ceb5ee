/*
 * Builds a settings row with a themed line edit bound two ways to a string, plus an optional
 * trailing widget. Typed edits go to the binding through textEdited, which setText does not emit,
 * so the echo causes no loop. Binding writes come back through the observer, which sets the text
 * only when it differs, so the user's own edit does not move the cursor.
 */
#include "SettingsKitUI/SettingsTextField.h"

#include "SettingsKitUI/ThemedStyles.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace SettingsKitUI {

SettingsTextField::SettingsTextField(const QString& title, const std::optional<QString>& description,
                                     const QString& placeholder, Binding<QString> text, bool isSecure,
                                     std::optional<qreal> width, QWidget* trailingContent, QWidget* parent)
    : SettingsRow(title, description, new QWidget, parent),
      text_(std::move(text)),
      field_(new ThemedTextField),
      trailing_(trailingContent)
{
    setObjectName(QStringLiteral("SettingsTextField"));
    trailingLayout_ = new QHBoxLayout(content());
    trailingLayout_->setContentsMargins(0, 0, 0, 0);
    trailingLayout_->addWidget(field_, 1, Qt::AlignVCenter);
    if (trailing_)
        trailingLayout_->addWidget(trailing_, 0, Qt::AlignVCenter);
    // A fixed width is rounded to whole pixels, e.g. 180.6 gives 181; without one the content
    // widget gets stretch 1 in the row's layout, which the cast takes to be a QBoxLayout.
    if (width)
        field_->setFixedWidth(qRound(*width));
    else  // the field shares the row's room with the texts
        static_cast<QBoxLayout*>(layout())->setStretchFactor(content(), 1);

    QLineEdit* edit = lineEdit();
    edit->setPlaceholderText(placeholder);  // verbatim
    edit->setAccessibleName(title);
    edit->setText(text_.value());
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& typed) { text_.setValue(typed); });
    text_.observe(this, [this] {
        const QString value = text_.value();
        if (lineEdit()->text() != value)
            lineEdit()->setText(value);
    });
    setSecure(isSecure);
    // Sets the initial spacing from the theme, as later theme changes do.
    environmentChanged();
}

QLineEdit* SettingsTextField::lineEdit() const
{
    return field_->lineEdit();
}

void SettingsTextField::setSecure(bool secure)
{
    secure_ = secure;
    lineEdit()->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // Both padding factors return to 1 when masking is turned off.
    if (secure)
        field_->setPaddingScale(0.67, 0.33);
    else
        field_->setPaddingScale(1, 1);
}

void SettingsTextField::environmentChanged()
{
    // The gap before the trailing widget is half the theme's padding, e.g. padding 12 gives 6.
    trailingLayout_->setSpacing(qRound(theme().padding / 2));
    SettingsRow::environmentChanged();
}

}  // namespace SettingsKitUI
