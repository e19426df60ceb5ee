#include "support/Gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ondral::test {

QImage renderForGallery(QWidget& widget, const QString& name)
{
    widget.ensurePolished();
    // A widget nobody sized takes the size its layout asks for.
    if (!widget.testAttribute(Qt::WA_Resized))
        widget.adjustSize();
    // Let queued layout requests and deferred paints settle before grabbing.
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();

    const QString folder = qEnvironmentVariable("ONDRAL_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return image;
}

}  // namespace ondral::test
