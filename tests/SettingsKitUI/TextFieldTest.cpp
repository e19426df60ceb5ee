#include "Fixtures.h"

#include "SettingsKitUI/SettingsTextField.h"
#include "SettingsKitUI/ThemedStyles.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

class TextField : public WidgetTest {};

TEST_F(TextField, EveryKeystrokeIsWrittenAndOutsideChangesShow)
{
    Recorded<QString> text(QString{});
    Host host(darkBackground(), std::nullopt, 0);
    auto* row = host.hold(new SettingsTextField(QStringLiteral("Name"), std::nullopt, QStringLiteral("Your name"),
                                                text.binding()),
                          400);
    QLineEdit* edit = row->lineEdit();
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Your name"));
    QTest::keyClicks(edit, QStringLiteral("Ada"));
    EXPECT_EQ(text.writes, (QStringList{"A", "Ad", "Ada"}));
    text.state.setValue(QStringLiteral("Grace"));
    EXPECT_EQ(edit->text(), QStringLiteral("Grace"));
    EXPECT_EQ(text.writes.size(), 3);  // showing a change made elsewhere writes nothing back
}

TEST_F(TextField, TheSecureFieldMasksAndSitsCloserInItsBox)
{
    Recorded<QString> text(QStringLiteral("secret"));
    Host host(darkBackground(), std::nullopt, 0);
    auto* row = host.hold(new SettingsTextField(QStringLiteral("Key"), QStringLiteral("Your key"), QString(),
                                                text.binding(), true),
                          400);
    EXPECT_EQ(row->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(row->field()->layout()->contentsMargins(), QMargins(8, 4, 8, 4));  // 12 x 0.67 and 12 x 0.33
    row->setSecure(false);
    EXPECT_EQ(row->lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(row->field()->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(row->lineEdit()->text(), QStringLiteral("secret"));
    EXPECT_TRUE(text.writes.isEmpty());
}

TEST_F(TextField, AFixedWidthHoldsAndTheTrailingContentFollowsAtHalfThePadding)
{
    for (const bool secure : {false, true}) {
        Recorded<QString> text(QString{});
        Host host(darkBackground(), std::nullopt, 0);
        auto* trailing = new QPushButton(QStringLiteral("Paste"));
        auto* row = host.hold(new SettingsTextField(QStringLiteral("Key"), std::nullopt, QString(), text.binding(),
                                                    secure, 150.0, trailing),
                              500);
        paint(host);
        EXPECT_EQ(row->field()->width(), 150);
        EXPECT_EQ(row->trailingContent(), trailing);
        EXPECT_EQ(trailing->geometry().left() - row->field()->geometry().right() - 1, 6);
        host.resize(700, host.height());
        paint(host);
        EXPECT_EQ(row->field()->width(), 150);
    }
    // Without a width the field takes the room the row gives it.
    Recorded<QString> text(QString{});
    Host host(darkBackground(), std::nullopt, 0);
    auto* row = host.hold(new SettingsTextField(QStringLiteral("Key"), std::nullopt, QString(), text.binding()), 500);
    paint(host);
    const int narrow = row->field()->width();
    host.resize(800, host.height());
    paint(host);
    EXPECT_GT(row->field()->width(), narrow);
}
