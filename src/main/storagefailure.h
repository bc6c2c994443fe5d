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

// What the program does with a file, for the rights that takes.
enum class FileUse {
    Read,
    Write, // read and write
    Replace, // rename another file over it: only its immutable flag stands in the way (the rest is the folder's)
};

// The file at `path` itself keeps the program from the `use`: its immutable flag is set (for a write or a
// replace), it belongs to another account that gives this one no such right, or its owner's own rights were
// taken from it. The words name the file, the cause (whose it is) and the command that gives it back; empty
// when the file is not the cause (the folder or the disk then is).
QString fileRightsText(const QString &path, FileUse use = FileUse::Write);

// A database error in the words the user is told: a failure of the storage as above, a database that another
// program holds or one that is damaged said as such, any other error in the engine's own words. The engine's
// error number is never part of it.
QString databaseErrorText(const platform::db::Error &error);

// Shows the failure's message for `folder` (the program folder when empty), critical icon, title "Amendara".
// The rights message is the program's own: "[ folder ] does not have full rights. Please assign full rights
// to this folder". False, showing nothing, for StorageFailure::None.
bool ShowStorageFailure(StorageFailure failure, const QString &folder = QString(), QWidget *parent = nullptr);

// Shows fileRightsText for the file at `file` (critical icon, title "Amendara") when the file itself is the
// cause; false, showing nothing, when it is not.
bool ShowFileRightsFailure(const QString &file, FileUse use = FileUse::Write, QWidget *parent = nullptr);

// A failure of a file operation on the file at `file`: when it is one of rights and the file itself is the
// cause, that is shown (ShowFileRightsFailure); else the failure as ShowStorageFailure shows it.
bool ShowFileFailure(StorageFailure failure, const QString &file, FileUse use = FileUse::Write,
                     const QString &folder = QString(), QWidget *parent = nullptr);

// Inside a catch block: when the error being handled is a database error of the storage, shows its message
// (a template that is damaged when `fromTemplate`; the cause in the database file `file` itself when it has one)
// and returns true.
bool ShowCurrentStorageFailure(bool fromTemplate = false, const QString &file = QString());

} // namespace amendara
