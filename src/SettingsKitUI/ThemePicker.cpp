/*
 * Builds two settings rows that act on a ThemeManager. The picker makes one ThemedButton per
 * preset in allCases order. Each button has an AnimatedValue between 0 and 1 that its label
 * painter reads to blend its resting look into its selected look. options_ and highlight_ are
 * filled in the same loop, so index i of each belongs to the same preset, and select relies on
 * this through allCases().indexOf. The exporter makes three text buttons whose order, Export,
 * Import, Reset, is what its three button getters index into.
 */
#include "SettingsKitUI/ThemePicker.h"

#include "SettingsKit/StandardOutput.h"
#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/ThemedStyles.h"

#include <QBoxLayout>
#include <QPainter>

namespace SettingsKitUI {

namespace {

constexpr qreal kSwatch = 12;
constexpr qreal kSwatchSpacing = 2;
// 3 swatches of 12 and 2 gaps of 2 give a strip 40 wide.
constexpr qreal kStripWidth = 3 * kSwatch + 2 * kSwatchSpacing;
constexpr qreal kOptionPadding = 8;
constexpr qreal kCaptionSpacing = 4;

// A row of buttons 8 apart as the trailing content of a settings row.
QHBoxLayout* buttonRow(QWidget* content)
{
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// The size of an option: the strip above the caption, padded by 8.
QSize optionSize(const QString& caption)
{
    // The size is measured with the metallic caption font whatever theme is in force, and only
    // once, when the option is made.
    const QFontMetricsF metrics(SettingsTheme::metallic().captionFont);
    // A caption narrower than the 40-wide strip still gets width 40, so the option is 40 + 2 * 8 =
    // 56 wide.
    const qreal width = std::max(kStripWidth, metrics.horizontalAdvance(caption));
    // The height stacks the 12 swatch, the 4 gap, one line of caption and 8 of padding above and
    // below.
    return QSizeF(width + 2 * kOptionPadding, kSwatch + kCaptionSpacing + metrics.height() + 2 * kOptionPadding)
        .toSize();
}

}  // namespace

SettingsThemePicker::SettingsThemePicker(ThemeManager& manager, QWidget* parent)
    : SettingsRow(QStringLiteral("Theme"), QStringLiteral("Choose the appearance style for settings"), new QWidget,
                  parent),
      manager_(manager)
{
    setObjectName(QStringLiteral("SettingsThemePicker"));
    QHBoxLayout* row = buttonRow(content());
    for (const ThemeType type : themeType::allCases()) {
        const QString caption = themeType::rawValue(type);
        const SettingsTheme preset = themeType::theme(type);
        auto* option = new ThemedButton(ThemedButton::Style::secondary);
        option->setObjectName(caption);
        option->setAccessibleName(caption);
        // Only the preset equal to selected_ starts at 1, which is metallic when the picker is
        // built.
        auto* highlight = new AnimatedValue(type == selected_ ? 1 : 0, option);
        // Each animation step repaints only this option.
        connect(highlight, &AnimatedValue::changed, option, qOverload<>(&QWidget::update));
        // The painter keeps raw pointers to option and highlight; highlight is parented to option,
        // and the painter is held by option, so both outlive every call.
        option->setLabel(optionSize(caption), [option, highlight, caption, preset](QPainter& p, const QRectF& rect,
                                                                                   const SettingsTheme& theme) {
            const QPalette& palette = option->palette();
            // on is 0 at rest and 1 when chosen; in between, every blend below moves toward the
            // selected colour.
            const qreal on = highlight->value();
            p.setPen(Qt::NoPen);
            p.setBrush(mix(theme.secondaryBackground.resolve(palette), theme.primaryBackground.resolve(palette), on));
            p.drawRoundedRect(rect, theme.cornerRadius, theme.cornerRadius);

            // The preset's own colours, whatever theme draws the rest.
            const QRectF content = rect.adjusted(kOptionPadding, kOptionPadding, -kOptionPadding, -kOptionPadding);
            // The strip is centred across the padded content and sits at its top.
            const QRectF strip(content.center().x() - kStripWidth / 2, content.top(), kStripWidth, kSwatch);
            const ThemeColor swatches[] = {preset.primaryBackground, preset.accentColor, preset.primaryText};
            // The swatches start 0, 14 and 28 from the strip's left, so the last ends at 40, the
            // strip's full width.
            for (int i = 0; i < 3; ++i) {
                p.setBrush(swatches[i].resolve(palette));
                p.drawRoundedRect(QRectF(strip.left() + i * (kSwatch + kSwatchSpacing), strip.top(), kSwatch, kSwatch),
                                  2, 2);
            }
            strokeInside(p, strip, 2, QPen(preset.borderColor.resolve(palette), 1));

            p.setFont(theme.captionFont);
            p.setPen(mix(theme.secondaryText.resolve(palette), theme.primaryText.resolve(palette), on));
            // The caption takes everything below the strip and its 4 gap, down to the content's
            // bottom.
            const QRectF captionRect(content.left(), strip.bottom() + kCaptionSpacing, content.width(),
                                     content.bottom() - strip.bottom() - kCaptionSpacing);
            p.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption);

            const QColor outline = mix(theme.borderColor.resolve(palette), theme.accentColor.resolve(palette), on);
            // The outline grows from the theme's borderWidth at rest to 2 when selected; with
            // borderWidth 1 and on at 0.5 it is 1.5 wide.
            strokeInside(p, rect, theme.cornerRadius, QPen(outline, theme.borderWidth + (2 - theme.borderWidth) * on));
        });
        // type is captured by value, so each button selects its own preset.
        connect(option, &QAbstractButton::clicked, this, [this, type] { select(type); });
        row->addWidget(option);
        options_ << option;
        highlight_ << highlight;
    }
}

void SettingsThemePicker::select(ThemeType type)
{
    selected_ = type;
    const SettingsTheme t = theme();
    // The index into highlight_ matches because both lists were filled in allCases order. The
    // spring takes its response and damping from the picker's own theme.
    highlightOne(highlight_, themeType::allCases().indexOf(type), Motion::spring(t.springResponse, t.springDamping));
    manager_.setThemeType(type);  // also when it is chosen already
}

SettingsThemeExporter::SettingsThemeExporter(ThemeManager& manager, QWidget* parent)
    : SettingsRow(QStringLiteral("Theme Actions"), QStringLiteral("Export or import custom themes"), new QWidget,
                  parent),
      manager_(manager)
{
    setObjectName(QStringLiteral("SettingsThemeExporter"));
    QHBoxLayout* row = buttonRow(content());
    // This order fixes indexes 0, 1 and 2 for exportButton, importButton and resetButton.
    const QString titles[] = {tr("Export"), tr("Import"), tr("Reset")};
    for (const QString& title : titles) {
        auto* button = new ThemedButton(ThemedButton::Style::secondary);
        button->setObjectName(title);
        button->setAccessibleName(title);
        // The size comes from the theme in force when the row is built, and it is not measured
        // again later.
        button->setLabel(snugTextSize(settingsTheme(*this), title), [button, title](QPainter& p, const QRectF& rect, const SettingsTheme& theme) {
            p.setFont(theme.bodyFont);
            p.setPen(theme.primaryText.resolve(button->palette()));
            p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, title);
        });
        row->addWidget(button);
        buttons_ << button;
    }
    connect(exportButton(), &QAbstractButton::clicked, this,
            [] { SettingsKit::printLine(QStringLiteral("Exporting theme...")); });
    connect(importButton(), &QAbstractButton::clicked, this,
            [] { SettingsKit::printLine(QStringLiteral("Importing theme...")); });
    connect(resetButton(), &QAbstractButton::clicked, this,
            [this] { manager_.setCurrentTheme(SettingsTheme::metallic()); });
}

}  // namespace SettingsKitUI
