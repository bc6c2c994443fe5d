#pragma once
// The program folder: one writable folder that holds the template, the statement databases, backups,
// reports, help pages, workbook templates and the settings file amendara.conf.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

namespace platform {

class ProgramFolder
{
public:
    // $AMENDARA_HOME when set, else ~/.local/share/Amendara.
    static QString defaultPath();
    // Makes `path` the program folder, creates it, and copies in each bundled resource (from
    // `bundledResources`, a folder) that is missing there. Returns false with a reason when it cannot be made.
    static bool initialise(const QString &path, const QString &bundledResources, QString *error = nullptr);
    static QString path();                          // the program folder (no trailing separator)
    static QString file(const QString &name);       // path() + "/" + name
    static QString bundledResourcesPath();          // where the build put the resources

    // Settings in amendara.conf. Every shipped secret (the database password, access codes) is read here,
    // with its shipped value as the default; it is never logged or shown.
    static QVariant setting(const QString &key, const QVariant &defaultValue = QVariant());
    static void setSetting(const QString &key, const QVariant &value);
    static QString databasePassword();
};

}  // namespace platform
