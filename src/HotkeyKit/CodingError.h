#pragma once

#include <QString>

#include <stdexcept>

namespace HotkeyKit {

// A value could not be read from its coded (JSON) form.
class CodingError : public std::runtime_error {
public:
    enum class Kind { KeyNotFound, TypeMismatch, DataCorrupted };

    CodingError(Kind kind, const QString& description)
        : std::runtime_error(description.toStdString()), kind_(kind)
    {
    }

    Kind kind() const { return kind_; }
    QString description() const { return QString::fromStdString(what()); }

private:
    Kind kind_;
};

}  // namespace HotkeyKit
