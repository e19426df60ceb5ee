#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace ondral::platform {

// The application in front, as the overlay names it: its name (empty when it
// has none) and its icon (null when it has none).
struct FrontApplication {
    QString name;
    QImage icon;

    friend bool operator==(const FrontApplication& a, const FrontApplication& b)
    {
        return a.name == b.name && a.icon == b.icon;
    }
};

// Which application is in front, and word when another one comes to the
// front. Main thread only.
class FrontApplicationProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The application in front now; nothing where none can be known.
    virtual std::optional<FrontApplication> frontmostApplication() const = 0;

    // The desktop's: the X11 display the session names (one that knows
    // nothing when there is none).
    static FrontApplicationProvider& system();

signals:
    // Another window came to the front.
    void frontApplicationChanged();
};

}  // namespace ondral::platform
