#pragma once

#include "SettingsKitUI/SettingsControl.h"
#include "SettingsKit/SettingsSection.h"

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace SettingsKitUI {

class AnimatedValue;
class HeaderIcon;

// One row of the settings sidebar: a symbol and a title on a rounded band
// that shows the selection (accent at 0.1) and the pointer (text colour at
// 0.05). It draws with the desktop's palette, not with a settings theme.
class SettingsCell : public SettingsControl {
    Q_OBJECT
public:
    SettingsCell(const QString& title, const QString& systemImage, bool selected, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString systemImage() const { return systemImage_; }
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    QAccessible::State accessibleState() const override;

signals:
    // A click, or Space or Return while focused.
    void activated();
    // Up (-1) or Down (+1) while focused.
    void stepped(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);

    QString title_;
    QString systemImage_;
    bool selected_;
    bool hovered_ = false;
    AnimatedValue* hover_;
    AnimatedValue* selection_;
};

// Builds the page of a section; called when the section is selected.
using SettingsContentBuilder = std::function<QWidget*(const SettingsKit::AnySettingsSection&)>;

// The frame of a settings window: a sidebar of 225 listing the sections of
// a configuration and a column with a header (the selected section's symbol
// and title) above a scrolling area with the selected section's page. The
// first section is selected at the start; a click on a cell selects its
// section and swaps the page with a short ease-out. The sidebar is one Tab
// stop, the selected cell; Up and Down select the cell above or below. When
// its window opens with nothing focused, the sidebar takes the keyboard.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration,
                 SettingsContentBuilder contentBuilder, QWidget* parent = nullptr);

    QString selectedSectionID() const { return selectedSectionID_; }
    // Selects the section with `id`, as a click on its cell does. An id that
    // no section has leaves the header and the page empty.
    void selectSection(const QString& id);
    // Sections with a page but no cell, reached only through selectSection().
    void setUnlistedSections(QList<SettingsKit::AnySettingsSection> sections);
    // Shows the sections of another configuration, keeping the selection.
    void setConfiguration(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration);

    // The first section whose id is the selection, listed or not, if any.
    std::optional<SettingsKit::AnySettingsSection> selectedSection() const;
    QList<SettingsCell*> cells() const { return cells_; }
    // The page of the selected section, or null.
    QWidget* currentPage() const { return page_; }
    QString headerTitle() const;
    QString headerSymbol() const;

signals:
    void selectedSectionChanged(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildSidebar();
    void showSelection(bool animated);
    void step(const SettingsCell& from, int step);
    // The selected cell, or the first when none is: the one that takes Tab focus.
    SettingsCell* tabStop() const;
    void updateTabStop();

    std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration_;
    SettingsContentBuilder contentBuilder_;
    QList<SettingsKit::AnySettingsSection> unlisted_;
    QString selectedSectionID_;
    QList<SettingsCell*> cells_;
    QVBoxLayout* sidebarLayout_;
    HeaderIcon* headerIcon_;
    QLabel* headerTitle_;
    QScrollArea* scrollArea_;
    QWidget* pageHolder_;
    QVBoxLayout* pageLayout_;
    QWidget* page_ = nullptr;
    AnimatedValue* pageArrival_;
};

}  // namespace SettingsKitUI
