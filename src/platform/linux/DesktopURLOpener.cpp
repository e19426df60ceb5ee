#include "platform/linux/DesktopURLOpener.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcOpener, "app.ondral.platform.urls")

}  // namespace

URLOpener& URLOpener::system()
{
    static DesktopURLOpener opener;
    return opener;
}

bool DesktopURLOpener::open(const QUrl& url)
{
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        qCWarning(lcOpener) << "The desktop did not open" << url.toString();
    return opened;
}

}  // namespace ondral::platform
