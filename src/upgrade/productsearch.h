#pragma once
// The search for an installed product's program file below a chosen root folder, four folder levels deep.

#include <QString>
#include <QStringList>
#include <functional>

namespace upgrade {

struct SearchRequest
{
    QString root; // the folder the search starts from; its own files are not examined
    QString productExe; // the program file name, compared without regard to case; empty finds nothing
    QString ownCopy; // the package's own copy of the program file (never listed), a full path
    QString packageFolder; // the package itself: the program file lying there is not an installed product
    // Whether a folder can be read; empty: asks the file system. (Tests running with every right use it to
    // stand for a folder they cannot make unreadable.)
    std::function<bool(const QString &folder)> readable;
};

struct SearchResult
{
    QStringList matches; // full paths of the program files found, sorted
    QStringList skipped; // folders that could not be read; the search went on without them
    bool rootMissing = false; // the root folder is not there (a volume not mounted)
    bool stopped = false; // the stop check asked to stop before the search was complete
};

// Walks the subfolders of the root down to level 4 (the root's subfolders are level 1), the files of a folder
// after its subfolders, and examines every file in levels 1 to 4. Files in a folder named "TEMP", or whose
// name begins with "WZSE" or "RECY" (capitals), are passed over. Links to folders are not followed and the
// search stays on the root's file system. `stopCheck` runs before every folder and file; returning true ends
// the search. `examining` receives each file's path before it is examined.
SearchResult searchProduct(const SearchRequest &request, const std::function<bool()> &stopCheck,
                           const std::function<void(const QString &path)> &examining);

} // namespace upgrade
