#pragma once
// The files the program writes hold a deductor's tax data: its folders are the user's alone (0700) and every
// file it writes can be read and written by the user only (0600).

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

class QFile;
class QSaveFile;

namespace platform {

constexpr QFileDevice::Permissions PrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions PrivateFolderMode
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Files and folders the process creates from now on get no rights for group and others (umask 077).
void restrictNewFileModes();

// A write past the process's file-size limit fails like a write to a full disk (and is told as one) instead of
// ending the process with SIGXFSZ.
void failWritesPastSizeLimit();

// Makes the file 0600 (a folder 0700). False when the mode cannot be set.
bool makePrivate(const QString &path);

// Puts a QSaveFile's file in place only when every byte reached the disk: the final flush is checked first
// (a commit alone would put a file cut short by a full disk in place). False, with the file's error, when
// the file was not put in place (it is discarded with the QSaveFile); an earlier file stays.
bool commitComplete(QSaveFile &file);

// Writes `bytes` as the whole of the file at `path`, 0600, under a temporary name that takes the file's place
// only when complete. False, with the reason in `error`, when it cannot be written; an earlier file stays.
bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Creates `folder` and the folders leading to it below `base` (which must exist), each 0700. False when one
// cannot be created.
bool makePrivateFolders(const QString &base, const QString &folder);

// Takes the rights of group and others from `root` and from every file and folder below it; the user's own
// rights stay. Symbolic links are not followed. False, with the first path that could not be changed in
// `failedPath`, when a mode cannot be set.
bool restrictTree(const QString &root, QString *failedPath = nullptr);
// The same, with every path that could not be changed in `failedPaths`.
bool restrictTree(const QString &root, QStringList *failedPaths);

// The immutable flag of the file or folder at `path` is set (chattr +i): nobody, its owner and root included, may
// write it, rename it or change its rights until the flag is cleared (chattr -i). A link is not followed.
bool isImmutable(const QString &path);

// The name of the account `uid`, as a command such as chown takes it: its number when it has no name.
QString accountName(uint uid);

// A file the program reads only when it is a regular file: opening a named pipe blocks until a writer comes (for
// ever, at a start), and a device or a folder is no file of the program's. A link to a regular file is followed.
struct RegularFile
{
    enum Status {
        Opened, // a regular file, open (or read)
        Missing, // nothing stands under the name
        NotAFile, // `kind` says what stands there instead
        Unreadable, // it could not be opened or read: `error` holds the errno (EACCES: the rights let nobody but
                    // its owner read it)
    };
    Status status = Missing;
    QString kind; // for NotAFile, in words: "a named pipe (FIFO)", "a folder", "a link to nothing", ...
    int error = 0;
};

// Opens the file at `path` for reading in `file` when it is a regular file, never blocking: it is checked before it
// is opened, opened without blocking and checked again once open (it may have been replaced meanwhile).
RegularFile openRegularFile(QFile &file, const QString &path);

// The whole of the regular file at `path` in `bytes`, as openRegularFile opens it.
RegularFile readRegularFile(const QString &path, QByteArray *bytes);

} // namespace platform
