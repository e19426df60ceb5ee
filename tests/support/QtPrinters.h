#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <ostream>

// Readable GoogleTest output for Qt's text and geometry types (found by argument-dependent
// lookup, so they live in the global namespace with the types).
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}
