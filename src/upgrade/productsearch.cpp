/*
 * Walks a folder tree depth first and collects the paths of files that carry the wanted program
 * name. searchProduct settles the root, the device and the two paths to leave out once, then a
 * single Walk carries them and the growing result through the recursion. A false from visit or
 * examineFiles unwinds the whole recursion, and what was found until then stays in the result.
 */
#include "productsearch.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace upgrade {

namespace {

struct Walk
{
    // References to the caller's arguments, so a Walk must not outlive the searchProduct call that
    // builds it.
    const SearchRequest &request;
    const std::function<bool()> &stopCheck;
    const std::function<void(const QString &)> &examining;
    dev_t device = 0;
    QString ownCopyUpper;
    QString packageFolder;
    SearchResult result;

    bool stop()
    {
        if (stopCheck && stopCheck()) {
            result.stopped = true;
            return true;
        }
        return false;
    }

    bool sameDevice(const QString &path) const
    {
        // A folder whose status cannot be read counts as being on another device: it is left out
        // without an entry in `skipped`.
        struct stat st
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device;
    }

    static bool passedOver(const QString &folderName)
    {
        return folderName == QLatin1String("TEMP") || folderName.startsWith(QLatin1String("WZSE"))
            || folderName.startsWith(QLatin1String("RECY"));
    }

    // Returns false when the search is to stop.
    bool examineFiles(const QDir &dir)
    {
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        // Only this folder's own files are passed over; its subfolders have been searched by now.
        // The files are still reported to `examining`.
        const bool skipFolder = passedOver(dir.dirName()) || dir.absolutePath() == packageFolder;
        for (const QFileInfo &fi : files) {
            if (stop())
                return false;
            const QString path = fi.absoluteFilePath();
            if (examining)
                examining(path);
            if (skipFolder)
                continue;
            if (fi.suffix().toUpper() == QLatin1String("EXE")
                && fi.fileName().compare(request.productExe, Qt::CaseInsensitive) == 0
                && path.toUpper() != ownCopyUpper)
                result.matches.append(path);
        }
        return true;
    }

    bool visit(const QString &folder, int level)
    {
        const QDir dir(folder);
        const QFileInfo info(folder);
        // Listing a folder needs the read right, reaching what lies in it the execute right, so
        // both are asked for.
        const bool canRead = request.readable ? request.readable(folder) : info.isReadable() && info.isExecutable();
        if (!canRead) {
            result.skipped.append(folder);
            return true;
        }
        // The root is level 0: a folder at level 3 still goes down once more, one at level 4 only
        // has its files examined.
        if (level < 4) {
            const QFileInfoList subs
                = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
            for (const QFileInfo &sub : subs) {
                if (stop())
                    return false;
                if (!sameDevice(sub.absoluteFilePath()))
                    continue;
                if (!visit(sub.absoluteFilePath(), level + 1))
                    return false;
            }
        }
        if (level >= 1)
            return examineFiles(dir);
        return true;
    }
};

} // namespace

SearchResult searchProduct(const SearchRequest &request, const std::function<bool()> &stopCheck,
                           const std::function<void(const QString &path)> &examining)
{
    Walk walk { request, stopCheck, examining, 0, {}, {}, {} };
    if (request.productExe.isEmpty() || request.root.isEmpty())
        return walk.result;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(request.root).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        walk.result.rootMissing = true;
        return walk.result;
    }
    walk.device = st.st_dev;
    const QFileInfo own(request.ownCopy);
    // canonicalFilePath is empty for a file that does not exist, hence the fallback to the
    // absolute path.
    walk.ownCopyUpper = (own.exists() ? own.canonicalFilePath() : own.absoluteFilePath()).toUpper();
    walk.packageFolder = QFileInfo(request.packageFolder).canonicalFilePath();
    const QString root = QFileInfo(request.root).canonicalFilePath();
    walk.visit(root.isEmpty() ? request.root : root, 0);
    walk.result.matches.sort();
    return walk.result;
}

} // namespace upgrade
