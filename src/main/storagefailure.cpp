#include "main/storagefailure.h"

#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <exception>
#include <sqlite3.h>

namespace amendara {

namespace ui = platform::ui;

StorageFailure storageFailureOf(const platform::db::Error &error)
{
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

bool ShowCurrentStorageFailure(bool fromTemplate)
{
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const platform::db::Error &e) {
        if (fromTemplate && platform::db::isDamaged(e.code()))
            return ShowStorageFailure(StorageFailure::Template);
        return ShowStorageFailure(storageFailureOf(e));
    } catch (...) {
        return false;
    }
}

} // namespace amendara
