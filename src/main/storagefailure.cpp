/*
 * Turns a failed database or file operation into a storage cause, the cause into words for the
 * user, and the words into a message box. The storageFailureOf overloads classify, the text
 * functions only build words, and the Show functions return true only after a message was shown.
 * On false the caller still has the failure to deal with.
 */
#include "main/storagefailure.h"

#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amendara {

namespace ui = platform::ui;

StorageFailure storageFailureOf(const platform::db::Error &error)
{
    // Extended SQLite codes keep the primary code in the low byte, so one case covers a whole
    // family: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (error.code() & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return StorageFailure::Disk;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return StorageFailure::Rights;
    default:
        return StorageFailure::None;
    }
}

StorageFailure storageFailureOf(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError:
        return StorageFailure::None;
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return StorageFailure::Rights;
    // WriteError, RenameError and any other code not named above land here, so an unexpected error
    // is still reported.
    default:
        return StorageFailure::Disk;
    }
}

QString storageFailureText(StorageFailure failure, const QString &folder)
{
    const QString place = QDir::toNativeSeparators(folder.isEmpty() ? platform::ProgramFolder::path() : folder);
    switch (failure) {
    case StorageFailure::None:
        break;
    case StorageFailure::Disk:
        return QStringLiteral("The disk of [ ") + place
            + QStringLiteral(" ] is full or cannot be written. Make room on it and try again.");
    case StorageFailure::Rights:
        return QStringLiteral("[ ") + place
            + QStringLiteral(" ] does not have full rights. Please assign full rights to this folder");
    case StorageFailure::Template:
        return QStringLiteral("The system file base.sys is damaged. Install the program again.");
    }
    return QString();
}

QString fileRightsText(const QString &path, FileUse use)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Without the file there is no owner to name; the empty text sends ShowFileFailure on to the
    // folder's message.
    if (::stat(name.constData(), &st) != 0)
        return QString();
    const QString native = QDir::toNativeSeparators(path);
    // The flag holds against every account, the administrator's too, and no chown or chmod changes that.
    if (use != FileUse::Read && platform::isImmutable(path))
        return QStringLiteral("The file [ %1 ] is immutable: its immutable flag is set, so nobody may change, rename "
                              "or replace it, not even its owner or the administrator. Clear the flag (sudo chattr -i "
                              "\"%1\") and try again.")
            .arg(native);
    const bool write = use == FileUse::Write;
    // Replacing changes the folder's entry, not the old file, so the file's mode is not tested for
    // it. AT_EACCESS tests the effective account, the same one geteuid() names below.
    if (use == FileUse::Replace || ::faccessat(AT_FDCWD, name.constData(), write ? R_OK | W_OK : R_OK, AT_EACCESS) == 0)
        return QString();
    const QString may = write ? QStringLiteral("read and write") : QStringLiteral("read");
    const QString me = platform::accountName(::geteuid());
    // Access has already failed here; the owner only picks the advice, chown or chmod. The
    // multi-argument arg() fills all places in one pass, so a "%2" inside a path stays as it is.
    if (st.st_uid != ::geteuid())
        return QStringLiteral("The file [ %1 ] belongs to the account %2, and Amendara, running as %3, may not %4 it. "
                              "Make it yours (sudo chown %3 \"%1\") "
                              "and try again.")
            .arg(native, platform::accountName(st.st_uid), me, may);
    return QStringLiteral("The file [ %1 ] is yours, but its rights no longer let you %2 it. Give them back (chmod "
                          "u+rw \"%1\") and try again.")
        .arg(native, may);
}

QString databaseErrorText(const platform::db::Error &error)
{
    // A full disk or missing rights name the folder to clear or open up; every other failure in the database
    // layer's plain words (an error made elsewhere may still carry the engine's own text).
    const StorageFailure failure = storageFailureOf(error);
    return failure == StorageFailure::None ? platform::db::inPlainWords(error.code(), error.message())
                                           : storageFailureText(failure);
}

bool ShowStorageFailure(StorageFailure failure, const QString &folder, QWidget *parent)
{
    if (failure == StorageFailure::None)
        return false;
    ui::msgBox(storageFailureText(failure, folder), ui::OkOnly, ui::Critical, QStringLiteral("Amendara"), parent);
    return true;
}

bool ShowFileRightsFailure(const QString &file, FileUse use, QWidget *parent)
{
    const QString text = fileRightsText(file, use);
    if (text.isEmpty())
        return false;
    ui::msgBox(text, ui::OkOnly, ui::Critical, QStringLiteral("Amendara"), parent);
    return true;
}

bool ShowFileFailure(StorageFailure failure, const QString &file, FileUse use, const QString &folder, QWidget *parent)
{
    // The file is tried first because its text names the exact remedy; || stops after the first
    // message, so the user never sees two.
    return (failure == StorageFailure::Rights && ShowFileRightsFailure(file, use, parent))
        || ShowStorageFailure(failure, folder, parent);
}

bool ShowCurrentStorageFailure(bool fromTemplate, const QString &file)
{
    try {
        // Rethrowing reveals the type of the exception being handled. There must be one: outside a
        // catch block current_exception() is null, and rethrowing null is undefined.
        std::rethrow_exception(std::current_exception());
    } catch (const platform::db::Error &e) {
        // Tested before the general mapping, because storageFailureOf turns SQLITE_CORRUPT into
        // None, which shows nothing.
        if (fromTemplate && platform::db::isDamaged(e.code()))
            return ShowStorageFailure(StorageFailure::Template);
        if (!file.isEmpty())
            return ShowFileFailure(storageFailureOf(e), file);
        return ShowStorageFailure(storageFailureOf(e));
    } catch (...) {
        return false;
    }
}

} // namespace amendara
