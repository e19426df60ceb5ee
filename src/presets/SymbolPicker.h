#pragma once

#include "SettingsKitUI/Binding.h"

#include <QAbstractButton>
#include <QDialog>
#include <QStringList>

namespace ondral {

// One symbol of the icon picker: the symbol in a 60-pixel rounded square,
// white on the accent colour when it is the chosen one, subdued otherwise.
class SymbolCell : public QAbstractButton {
    Q_OBJECT
public:
    SymbolCell(const QString& symbol, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);
    QSize sizeHint() const override { return {60, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool chosen_ = false;
};

// The icon chooser of the preset editor: a 500 by 500 dialog with a grid of
// six columns, one cell per symbol. Choosing a cell writes its name into the
// binding and closes the dialog; the close button (or Escape) closes it and
// changes nothing. A name outside the grid marks no cell. The arrow keys move
// between cells.
class SymbolPicker : public QDialog {
    Q_OBJECT
public:
    SymbolPicker(SettingsKitUI::Binding<QString> selectedIcon, const QStringList& symbols, QWidget* parent = nullptr);

    QList<SymbolCell*> cells() const { return cells_; }
    SymbolCell* cell(const QString& symbol) const;
    QAbstractButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsKitUI::Binding<QString> selectedIcon_;
    QList<SymbolCell*> cells_;
    QAbstractButton* close_;
};

}  // namespace ondral
