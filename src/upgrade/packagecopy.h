#pragma once
// Copying an upgrade package into an installed product's folder, all or nothing, even across a kill.
//
// Every plain file of the package folder goes to the place its copy rule names; a subfolder is no part of the
// package. A file already installed under the same name in another letter case is the one replaced, and keeps
// its installed name. The copy is staged: every file is first copied beside its target under a temporary name.
// Then a journal in the product folder lists every change of the commit (each file that will be replaced, or the
// old help file that gives way, is moved into a backup folder inside the product folder and the staged file
// takes its place; last the marker file is removed). The commit only carries out what the journal says, and
// every step can be run again; so when the copy is cut short, by a failure or a kill, the journal is enough to
// finish it (all files staged) or to undo it (a failure, or a kill while staging). A pending file in the user's
// config folder names the product folder while a copy is under way, so that the next start of Upgrade finds the
// journal; it and its folder are the user's alone. What a write of the journal or the pending file cut short
// leaves is removed when the copy is next recovered. The copy writes nowhere outside the product folder: a
// folder on a target's way that leads elsewhere stops it, and an installed link is replaced as a link, never
// written through. It reads nothing from outside the package either: a package that holds a link of any kind, a
// FIFO, a socket or a device, or a file under a name the copy works under (its journal, backup folder and staged
// files), is refused, naming it, before anything is written. What it writes is the user's alone (0600), a file
// that comes runnable or replaces one that could run stays runnable by the user (0700). A full disk is told as
// such, with the file's name. Databases are never overwritten.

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
    QString pendingPath; // names the product folder while the copy is under way; may be empty
};

struct CopyOutcome
{
    bool ok = false;
    UpgradeError error; // when !ok: what failed
    bool restored = true; // when !ok: the product folder is as it was before
    QString backupFolder; // when !ok and !restored: where the previous files are kept
    QStringList keptDatabases; // databases already installed, kept and not replaced (installed names)
    QStringList notes; // registrations that were not made, databases kept
};

// The package files (its plain files) in the order they are copied (by name).
QStringList packageFiles(const QString &packageFolder);

// Adds the owner's write permission to an existing file (the classic "clear read-only"); false when it fails.
// A link is left alone: its rights are those of what it points to.
bool clearReadOnly(const QString &path);

// The installed spelling of `relative` (a '/' separated path below `folder`): each part that exists in
// another letter case takes the spelling found on disk (the exact spelling first); parts not found stay.
QString installedSpelling(const QString &folder, const QString &relative);

// Runs the copy. `progress` (may be empty) receives the file's number (from 1), the number of files and the
// file's name before each file is copied. A copy cut short earlier in the same product folder is finished or
// undone first.
CopyOutcome copyPackage(const CopyRequest &request,
                        const std::function<void(int i, int n, const QString &name)> &progress = {});

// What was found of a copy cut short, and what became of it.
struct RecoveryOutcome
{
    enum Result { NothingPending, Finished, Undone, Incomplete };
    Result result = NothingPending;
    QString productFolder;
};

// Finishes or undoes a copy into `productFolder` that was cut short (its journal is there), and removes what a
// write of the journal cut short left. `markerPath` is the marker file that a finished copy removes (may be empty).
RecoveryOutcome recoverInterruptedCopy(const QString &productFolder, const QString &markerPath);

// At start: the pending file names the product folder of a copy that did not end; recovers it and removes the
// pending file, and what a write of it cut short left.
RecoveryOutcome recoverPendingCopy(const QString &pendingPath, const QString &markerPath);

// Test seams. The copy fails at the given commit step (1 = the first file that takes its place), as if the file
// system had refused it; 0 switches it off. The hook runs before every change the copy makes to a folder
// (staging, journal, each move, the marker, the clean-up), with the change's number from 1.
void failCommitStepForTesting(int step);
void setChangeHookForTesting(std::function<void(int change)> hook);

} // namespace upgrade
