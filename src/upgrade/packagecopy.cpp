#include "packagecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <vector>

Q_LOGGING_CATEGORY(lcUpgradeCopy, "upgrade.copy")

namespace upgrade {

namespace {

int failAtCommitStep = 0;

struct Item
{
    QString source;
    QString name;
    CopyRule rule;
    QString target; // absolute
    QString staged; // absolute, empty until staged
    bool kept = false; // a database that already exists: not copied
};

// One change made to the product folder, undone in reverse order on failure.
struct Change
{
    QString target; // the path that changed
    QString backup; // where the previous file went, empty when there was none
    QFile::Permissions permissions; // of the previous file
    bool placed = false; // a new file now lies at target
};

bool present(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

UpgradeError fileError(int number, const QString &what, const QString &path)
{
    return UpgradeError { number, what + QStringLiteral(": ") + QDir::toNativeSeparators(path), {} };
}

class Copier
{
public:
    Copier(const CopyRequest &request)
        : m_request(request)
    {
    }

    CopyOutcome run(const std::function<void(int, int, const QString &)> &progress)
    {
        if (!plan() || !stage(progress) || !commit()) {
            rollback();
            return m_outcome;
        }
        QDir(m_backupFolder).removeRecursively();
        m_outcome.ok = true;
        return m_outcome;
    }

private:
    bool fail(const UpgradeError &error)
    {
        m_outcome.ok = false;
        m_outcome.error = error;
        return false;
    }

    bool plan()
    {
        const QFileInfo folder(m_request.productFolder);
        m_folder = folder.canonicalFilePath();
        if (m_folder.isEmpty() || !folder.isDir())
            return fail(fileError(errors::PathNotFound, QStringLiteral("Path not found"), m_request.productFolder));
        if (m_folder == QFileInfo(m_request.packageFolder).canonicalFilePath())
            return fail(fileError(errors::PathAccess,
                                  QStringLiteral("The package cannot be copied into its own folder"), m_folder));
        for (const QString &name : packageFiles(m_request.packageFolder)) {
            Item item;
            item.source = m_request.packageFolder + QLatin1Char('/') + name;
            item.name = name;
            item.rule = copyRuleFor(m_request.productCode, name);
            item.target = m_folder + QLatin1Char('/') + item.rule.target;
            if (!item.rule.createFolder.isEmpty()) {
                const QString sub = m_folder + QLatin1Char('/') + item.rule.createFolder;
                if (!QFileInfo(sub).isDir()) {
                    if (!QDir().mkdir(sub))
                        return fail(fileError(errors::PathAccess, QStringLiteral("Cannot create the folder"), sub));
                    m_createdFolders.append(sub);
                }
            }
            const QString parent = QFileInfo(item.target).absolutePath();
            if (!QFileInfo(parent).isDir())
                return fail(fileError(errors::PathNotFound, QStringLiteral("Path not found"), parent));
            if (item.rule.database && present(item.target)) {
                item.kept = true;
                m_outcome.notes.append(QStringLiteral("kept the existing database %1").arg(item.rule.target));
            }
            m_items.push_back(item);
        }
        return true;
    }

    bool stage(const std::function<void(int, int, const QString &)> &progress)
    {
        const int n = int(m_items.size());
        for (int i = 0; i < n; ++i) {
            Item &item = m_items[size_t(i)];
            if (progress)
                progress(i + 1, n, item.name);
            if (item.kept)
                continue;
            const QFileInfo target(item.target);
            item.staged
                = target.absolutePath() + QStringLiteral("/.upgrade-") + target.fileName() + QStringLiteral(".new");
            QFile::remove(item.staged);
            QFile source(item.source);
            if (!source.copy(item.staged)) {
                const QString why = source.errorString();
                item.staged.clear();
                return fail(fileError(errors::PathAccess, QStringLiteral("Cannot copy %1 (%2)").arg(item.name, why),
                                      target.absolutePath()));
            }
        }
        return true;
    }

    bool makeBackupFolder()
    {
        QTemporaryDir dir(m_folder + QStringLiteral("/.upgrade-backup-XXXXXX"));
        if (!dir.isValid())
            return fail(fileError(errors::PermissionDenied, QStringLiteral("Cannot create a backup folder"), m_folder));
        dir.setAutoRemove(false);
        m_backupFolder = dir.path();
        return true;
    }

    // Moves the file at `path` (when there is one) into the backup folder.
    bool moveAside(const QString &path, Change &change)
    {
        change.target = path;
        if (!present(path))
            return true;
        const QString relative = QDir(m_folder).relativeFilePath(path);
        const QString backup = m_backupFolder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(backup).absolutePath());
        // Only the file's own bits: the "User" flags describe this process's access, not the file.
        change.permissions = QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        if (!QFile::rename(path, backup))
            return fail(fileError(errors::PermissionDenied, QStringLiteral("Permission denied"), path));
        change.backup = backup;
        return true;
    }

    bool commit()
    {
        if (!makeBackupFolder())
            return false;
        int step = 0;
        for (Item &item : m_items) {
            if (!item.rule.oldHelp.isEmpty()) {
                Change removed;
                const bool ok = moveAside(m_folder + QLatin1Char('/') + item.rule.oldHelp, removed);
                if (!removed.backup.isEmpty())
                    m_changes.push_back(removed);
                if (!ok)
                    return false;
            }
            if (item.kept)
                continue;
            ++step;
            if (item.rule.clearReadOnly && present(item.target))
                clearReadOnly(item.target);
            Change change;
            const bool asideOk = moveAside(item.target, change);
            m_changes.push_back(change);
            if (!asideOk)
                return false;
            if (step == failAtCommitStep || !QFile::rename(item.staged, item.target))
                return fail(fileError(errors::PermissionDenied, QStringLiteral("Permission denied"), item.target));
            m_changes.back().placed = true;
            item.staged.clear();
            register_(item);
        }
        if (!m_request.markerPath.isEmpty() && present(m_request.markerPath) && !QFile::remove(m_request.markerPath))
            return fail(fileError(errors::PermissionDenied, QStringLiteral("Permission denied"), m_request.markerPath));
        return true;
    }

    // Component registration belongs to another platform; the copy only records what it would register.
    void register_(const Item &item)
    {
        if (item.rule.registration == CopyRule::NoRegistration)
            return;
        const QString note = QStringLiteral("%1 not registered: components need no registration here")
                                 .arg(QDir::toNativeSeparators(item.target));
        qCInfo(lcUpgradeCopy, "%s", qPrintable(note));
        m_outcome.notes.append(note);
    }

    void rollback()
    {
        bool restored = true;
        for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
            if (it->placed && !QFile::remove(it->target))
                restored = false;
            if (!it->backup.isEmpty()) {
                if (QFile::rename(it->backup, it->target))
                    QFile::setPermissions(it->target, it->permissions);
                else
                    restored = false;
            }
        }
        for (const Item &item : m_items) {
            if (!item.staged.isEmpty())
                QFile::remove(item.staged);
        }
        for (const QString &folder : m_createdFolders)
            QDir().rmdir(folder); // only when empty
        if (!m_backupFolder.isEmpty()) {
            if (restored)
                QDir(m_backupFolder).removeRecursively();
            else
                m_outcome.backupFolder = m_backupFolder;
        }
        m_outcome.restored = restored;
    }

    const CopyRequest &m_request;
    QString m_folder;
    QString m_backupFolder;
    QStringList m_createdFolders;
    std::vector<Item> m_items;
    std::vector<Change> m_changes;
    CopyOutcome m_outcome;
};

} // namespace

QStringList packageFiles(const QString &packageFolder)
{
    return QDir(packageFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool clearReadOnly(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
}

CopyOutcome copyPackage(const CopyRequest &request, const std::function<void(int, int, const QString &)> &progress)
{
    return Copier(request).run(progress);
}

void failCommitStepForTesting(int step)
{
    failAtCommitStep = step;
}

} // namespace upgrade
