#pragma once

#include "support/Gallery.h"

#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace ondral::test {

// A dark window like the settings window's, holding one widget, shown.
class DarkHost : public QWidget {
public:
    explicit DarkHost(QWidget* content, int width = 640)
    {
        setPalette(darkPalette());
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(content);
        resize(width, 200);
        show();
        QCoreApplication::processEvents();
    }

    // White text on dark greys, with a blue accent.
    static QPalette darkPalette()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(28, 29, 33));
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(44, 45, 49));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(52, 53, 58));
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
        return palette;
    }

    // Fits the height to the content, then renders for the gallery.
    QImage render(const QString& name)
    {
        resize(width(), sizeHint().height());
        QCoreApplication::processEvents();
        return renderForGallery(*this, name);
    }
};

}  // namespace ondral::test
