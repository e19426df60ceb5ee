#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace AutoUpdateKit {

// An installed application folder: "<folder>/Info.json" (the bundle
// information: identifier, versions, "CFBundleExecutable") and the
// executable at "<folder>/bin/<CFBundleExecutable>".
struct ApplicationFolder {
    QString path;  // absolute, symbolic links resolved
    QVariantMap info;

    // The folder of the running executable: the parent of its directory, when
    // an Info.json is there. A program run from a build tree has none.
    static std::optional<ApplicationFolder> running();
    // The folder at `path` when its Info.json holds a JSON object.
    static std::optional<ApplicationFolder> at(const QString& path);

    // "bin/<CFBundleExecutable>" inside the folder, when that entry is a plain file name.
    std::optional<QString> executablePath() const;
};

// True when `path` is a real folder (not a link) whose Info.json holds an
// object naming an executable that exists as an executable file under "bin".
bool isValidApplicationFolder(const QString& path);

}  // namespace AutoUpdateKit
