/*
 * A search row of a magnifying glass and a frameless line edit, drawn over a painted field frame
 * and kept in step with a string binding both ways. Text the user types goes to the binding. A
 * change of the binding reaches the field only when it differs from the field's text.
 */
#include "overlay/SettingsSearchField.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "platform/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace ondral {

namespace {

constexpr int kSymbolSize = 14;

// The magnifying glass in the secondary text colour.
class SearchSymbol final : public QWidget {
public:
    explicit SearchSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(kSymbolSize, kSymbolSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        platform::SymbolIcons::paint(painter, rect(), QStringLiteral("magnifyingglass"), DesignSystem::Colors::white50());
    }
};

}  // namespace

// Removes the line edit's own frame and background so that only the frame painted behind it shows.
// The text is white and the placeholder half white.
void stylePlainField(QLineEdit& field)
{
    using namespace DesignSystem::Colors;
    field.setFrame(false);
    field.setFont(DesignSystem::Fonts::systemFont(13));
    field.setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, white());
    palette.setColor(QPalette::PlaceholderText, white50());
    field.setPalette(palette);
}

SettingsSearchField::SettingsSearchField(SettingsKitUI::Binding<QString> text, const QString& placeholder, QWidget* parent)
    : QWidget(parent), text_(std::move(text))
{
    setObjectName(QStringLiteral("settingsSearchField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    layout->addWidget(new SearchSymbol(this));

    field_ = new QLineEdit(text_.value(), this);
    field_->setObjectName(QStringLiteral("searchText"));
    field_->setAccessibleName(placeholder);
    field_->setPlaceholderText(placeholder);
    stylePlainField(*field_);
    layout->addWidget(field_, 1);
    // Focus given to the row goes to the line edit.
    setFocusProxy(field_);

    // textEdited fires only for typing, not for setText, so the value the observer writes into the
    // field is not sent back to the binding.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) { text_.setValue(typed); });
    text_.observe(this, [this] {
        // The comparison skips setText when the text already matches, because setText would move
        // the cursor while the user types.
        if (const QString value = text_.value(); field_->text() != value)
            field_->setText(value);
    });
}

void SettingsSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    overlay::paintFieldFrame(painter, rect());
}

}  // namespace ondral
