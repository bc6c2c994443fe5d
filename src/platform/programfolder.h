#pragma once
// The program folder: one writable folder that holds the template, the statement databases, backups,
// reports, help pages, workbook templates and the settings file amendara.conf.

#include "platform/passwordline.h"
#include "platform/privatefiles.h"

#include <QLockFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {

// One running instance per program folder: a second instance on the same folder would build, replace and
// delete the statement databases under the first one's hands. The lock file "amendara.lock" in the folder
// names the holding process; the lock of an instance that no longer runs does not count.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &folder);
    ~InstanceLock(); // releases the lock when held
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    // Creates the folder when missing and takes the lock; false when it cannot (failure() tells why).
    bool tryLock();
    enum class Failure {
        None,
        Folder, // the folder cannot be made or written
        Running, // a running instance holds the lock (here, or on another computer that shares the folder)
        LeftBehind, // no instance holds it, but the lock an ended one left cannot be taken over (another
                    // account's, after a run with sudo)
        NotAFile, // something else than a lock file stands under its name
    };
    Failure failure() const { return m_failure; }
    // After a failed tryLock: why, and what to do, for the user.
    QString reason() const;

private:
    QString m_folder;
    QLockFile m_lock;
    Failure m_failure = Failure::None;
    QString m_notAFile; // for NotAFile: what stands there, in words
};

class ProgramFolder
{
public:
    // $AMENDARA_HOME when set, else ~/.local/share/Amendara.
    static QString defaultPath();
    // Makes `path` the program folder, creates it (a link to a folder: the folder it leads to is made private),
    // removes what a run killed while it rewrote the program's own files left there (call it under the folder's
    // InstanceLock), and copies in each bundled resource (from `bundledResources`, a folder) that is missing there.
    // The folder and everything the process writes from then on are the user's alone (folders 0700, files 0600);
    // the rights of other users are taken from what the folder already holds. Returns false with a reason, and what
    // to do, when it cannot be made: also when the rights of other users cannot be taken from something the folder
    // holds (another account owns it, or it is immutable), unless it is a file `mayStayReadable` lets stay so (one
    // that holds nothing the program keeps), which then goes to `leftReadable`. The program's own files and their
    // notes must be files: anything else under their names is named, never opened.
    static bool initialise(const QString &path, const QString &bundledResources, QString *error = nullptr,
                           const std::function<bool(const QString &)> &mayStayReadable = {},
                           QStringList *leftReadable = nullptr);
    // Why the rights of other users cannot be taken from the file at `path` ("it belongs to the account root", or
    // its immutable flag), and what the user does about it: each a sentence without its stop.
    static QString whyRightsStay(const QString &path);
    static QString rightsAdvice(const QString &path);
    // The program's own files (the template base.sys) follow the installed version: a start replaces one that is
    // neither the bundled file nor that file as the program changed it since (the template re-keyed), which
    // `<file>.installed` beside it notes. The file at `path` as the bundled one, as the program changed it, or
    // neither (or not one of the program's own files).
    enum class InstalledState { AsBundled, Changed, Other };
    static InstalledState installedState(const QString &path);
    // After the program changed such a file: it is remembered as it now is, so that the next start keeps it.
    static void rememberAsInstalled(const QString &path);
    // Puts the bundled file back in place of the program's own file at `path`; false when it cannot.
    static bool reinstall(const QString &path);
    static QString path(); // the program folder (no trailing separator)
    static QString file(const QString &name); // path() + "/" + name
    static QString bundledResourcesPath(); // where the build put the resources

    // Settings in amendara.conf. Every shipped secret (the database password, access codes) is read here,
    // with its shipped value as the default; it is never logged or shown.
    // The database password's line is read and written as the user writes it (platform/passwordline.h), never
    // in QSettings' INI syntax; the other settings are written by QSettings as if the line were not there, and
    // read as QSettings reads them (readSettingValue), except that a double quote left open ends with its line. A
    // file that is no text (saved as UTF-16), and one that is not a regular file or cannot be read (settingsFile
    // says so), holds no setting: each takes its default.
    static QVariant setting(const QString &key, const QVariant &defaultValue = QVariant());
    static void setSetting(const QString &key, const QVariant &value);
    // The database password: the program folder's setting as written (platform/passwordline.h says how it is
    // read), else the shipped one. A password line that is refused (empty or blank, which leaves a database
    // unencrypted, or one that cannot be taken as written) leaves the shipped password in force.
    static QString databasePassword();
    // The passwords a database made before may still be keyed with, besides the one in force: the shipped one,
    // and, while the password line is in force, the line as QSettings' INI syntax reads it, as it was read before
    // it was read as written (`a;b` as "a", `a, b` as "a,b"). Never a blank one or the one in force.
    static QStringList earlierDatabasePasswords();
    // Whether the program folder's amendara.conf can be read: a regular file (or a link to one) that opens, or
    // nothing under that name; what stands there and why it cannot be read otherwise.
    static RegularFile settingsFile();
    // What the program folder's amendara.conf holds when it is no text the program reads.
    static SettingsText settingsText();
    // The program folder's password line as read, and why it is refused when it is.
    static PasswordLine databasePasswordLine();
    // The lines of the program folder's settings that look meant for the database password but are not read as
    // it (platform/passwordline.h says which).
    static QList<MisplacedPasswordLine> misplacedDatabasePasswordLines();
    // The program folder's settings name a database password that databasePassword() refuses.
    static bool databasePasswordRefused();
    // Whether `typed` is the secret setting `key` (the program folder's value, else the shipped settings
    // file's), compared in constant time: how much of it matched cannot be told from how long the answer takes.
    // The secret itself never leaves this class.
    static bool secretMatches(const QString &key, const QString &typed);
    // The password the program ships with (the bundled settings file's), which keys the bundled template and
    // every database made before the setting named another one.
    static QString shippedDatabasePassword();
};

} // namespace platform
