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
    return folder.isEmpty() || widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace amendara::test
