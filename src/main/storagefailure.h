#pragma once
// Failures of the disk rather than of the statement file: a full disk, a program folder without the rights the
// program needs, a damaged template. Each is told as what it is, so the user is not sent looking for a fault
// in the consolidated file.

#include "platform/db/database.h"

#include <QFileDevice>
#include <QString>

namespace amendara {

enum class StorageFailure {
    None, // not a failure of the storage
    Disk, // the disk is full or a write failed
    Rights, // the folder or the file may not be written
    Template, // the template base.sys cannot be read as a statement database
};

// What a database error says: a full disk or an input/output error is the disk's, a file opened read-only or
// a journal that cannot be created is the folder's rights; other errors are not the storage's.
StorageFailure storageFailureOf(const platform::db::Error &error);
// The same for a failed file operation: a file that cannot be created is the folder's rights, one that cannot
// be written or renamed whole is the disk's.
StorageFailure storageFailureOf(QFileDevice::FileError error);

// The words a failure is told in, for `folder` (the program folder when empty); empty for StorageFailure::None.
QString storageFailureText(StorageFailure failure, const QString &folder = QString());

// A database error in the words the user is told: a failure of the storage as above, a database that another
// program holds or one that is damaged said as such, any other error in the engine's own words. The engine's
// error number is never part of it.
QString databaseErrorText(const platform::db::Error &error);

// Shows the failure's message for `folder` (the program folder when empty), critical icon, title "Amendara".
// The rights message is the program's own: "[ folder ] does not have full rights. Please assign full rights
// to this folder". False, showing nothing, for StorageFailure::None.
bool ShowStorageFailure(StorageFailure failure, const QString &folder = QString(), QWidget *parent = nullptr);

// Inside a catch block: when the error being handled is a database error of the storage, shows its message
// (a template that is damaged when `fromTemplate`) and returns true.
bool ShowCurrentStorageFailure(bool fromTemplate = false);

} // namespace amendara
