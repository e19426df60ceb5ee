#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

namespace ondral {

// The settings window's frame: within 700 by 500 and 900 by 800; 800 by 650
// and centred on its screen unless it was sized and placed before; always
// within the free area of its screen, below 700 by 500 where the screen is
// smaller. Applied when such a window is shown and when asked; the user's
// size and place stay as far as the screen holds them.
class SettingsWindowStyle : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kSize{800, 650};
    static constexpr QSize kMinimumSize{700, 500};
    static constexpr QSize kMaximumSize{900, 800};

    // Restyles every qualifying window each time it is shown.
    explicit SettingsWindowStyle(QObject* parent = nullptr);

    // Whether a window with this title and class is a settings window: the
    // title, in any case, names settings or preferences, or the class name
    // holds "Settings" exactly so.
    static bool qualifies(const QString& title, const QString& className);
    static bool qualifies(const QWidget& window);
    static void apply(QWidget& window);
    // Restyles every qualifying top-level window.
    static void applyToAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ondral
