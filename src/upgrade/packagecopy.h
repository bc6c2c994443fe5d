#pragma once
// Copying an upgrade package into an installed product's folder, all or nothing.
//
// Every file of the package folder (no subfolders) goes to the place its copy rule names. The copy is staged:
// first every file is copied beside its target under a temporary name; then each file that will be replaced
// (and the old help file that gives way) is moved into a backup folder inside the product folder and the
// staged file takes its place; last the marker file is removed. When any step fails, everything done so far
// is undone, so the product is either fully upgraded or left as it was. Databases are never overwritten.

#include "upgraderules.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace upgrade {

struct CopyRequest
{
    QString packageFolder; // the folder holding the upgrade program and its package
    QString productFolder; // F: the installed product's folder
    QString productCode; // upper case
    QString markerPath; // removed after a successful copy when it exists; may be empty
};

struct CopyOutcome
{
    bool ok = false;
    UpgradeError error; // when !ok: what failed
    bool restored = true; // when !ok: the product folder is as it was before
    QString backupFolder; // when !ok and !restored: where the previous files are kept
    QStringList notes; // registrations that were not made, databases kept
};

// The package files in the order they are copied (by name).
QStringList packageFiles(const QString &packageFolder);

// Adds the owner's write permission to an existing file (the classic "clear read-only"); false when it fails.
bool clearReadOnly(const QString &path);

// Runs the copy. `progress` (may be empty) receives the file's number (from 1), the number of files and the
// file's name before each file is copied.
CopyOutcome copyPackage(const CopyRequest &request,
                        const std::function<void(int i, int n, const QString &name)> &progress = {});

// Test seam: the copy fails at the given commit step (1 = the first file that takes its place), as if the
// file system had refused it. 0 switches it off.
void failCommitStepForTesting(int step);

} // namespace upgrade
