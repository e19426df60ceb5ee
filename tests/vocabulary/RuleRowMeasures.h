#pragma once

#include "vocabulary/VocabularyRuleRow.h"

#include <QLayout>
#include <QLineEdit>

#include <algorithm>

namespace ondral::test {

// The width a rule row gives to nothing: between its replacement field and
// its first shown button (or its end), beyond the layout's spacing.
inline int unusedRoom(const VocabularyRuleRow& row)
{
    const QLayout& layout = *row.layout();
    int next = row.width() - layout.contentsMargins().right() + layout.spacing();
    for (const RuleRowButton* button : {row.moveUpButton(), row.moveDownButton(), row.deleteButton()}) {
        if (!button->isHidden())
            next = std::min(next, button->x());
    }
    return next - layout.spacing() - (row.correctField()->geometry().right() + 1);
}

// Whether `field` shows the start of its text: its cursor on the first
// character, within a character of the text area's left edge.
inline bool showsItsStart(QLineEdit& field)
{
    field.grab();  // a line edit scrolls its text as it paints
    const QRect cursor = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return field.cursorPosition() == 0
           && cursor.center().x() < field.textMargins().left() + field.fontMetrics().averageCharWidth();
}

}  // namespace ondral::test
