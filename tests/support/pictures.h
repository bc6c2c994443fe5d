#pragma once
// Pictures of screens for a person to look at: saved into the folder $AMENDARA_PICTURES names, and only when it
// is set, so test programs that run side by side write nothing of the kind.

#include <QDir>
#include <QWidget>

namespace amendara::test {

// Saves `widget` as it is drawn into <folder>/<name>.png; false only when the picture could not be saved.
inline bool savePicture(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("AMENDARA_PICTURES");
    if (folder.isEmpty())
        return true;
    // Made here, so several test programs can be pointed at a folder that does not exist yet.
    return QDir().mkpath(folder) && widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace amendara::test
