#pragma once

#include <QLayout>
#include <QList>

namespace SettingsKitUI {

// A leading and a trailing group of widgets on one line, the leading at the
// start and the trailing at the end, where the width holds both; where it
// does not, on two lines, the trailing group under the leading one and still
// at the end. Its height follows its width, so what holds it never has to be
// wider than its wider group. Items are spaced by the layout's spacing, and
// so are the two lines; hidden widgets take no room.
class SplitRowLayout : public QLayout {
    Q_OBJECT
public:
    explicit SplitRowLayout(QWidget* parent = nullptr);
    ~SplitRowLayout() override;

    void addLeading(QWidget* widget);
    void addTrailing(QWidget* widget);
    // Whether the last layout put the trailing group on a line of its own.
    bool isSplit() const { return split_; }

    // An item added without a side joins the leading group.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Plan;
    // How the groups lie in `width`.
    Plan plan(int width) const;

    QList<QLayoutItem*> leading_;
    QList<QLayoutItem*> trailing_;
    bool split_ = false;
};

}  // namespace SettingsKitUI
