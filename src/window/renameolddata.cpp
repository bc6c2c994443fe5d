#include "renameolddata.h"

#include "platform/db/database.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace amendara {
namespace {

// "2023-2024" gives "2324". Anything that does not give four digits there is no usable year.
QString yearSuffix(const QString &year)
{
    const QString suffix = year.mid(2, 2) + year.mid(7, 2);
    if (suffix.size() != 4)
        return {};
    for (QChar c : suffix)
        if (c < u'0' || c > u'9')
            return {};
    return suffix;
}

QString statementYear(const QString &path)
{
    // Only looked at: a database still keyed with the shipped password is read with it as it is, and re-keyed
    // when it is next opened for use rather than copied whole while the program starts.
    const QString key = platform::ProgramFolder::databasePassword();
    const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
    for (const QString &k : { key, shipped }) {
        try {
            platform::db::Database db;
            db.open(path, k);
            return db.scalar(QStringLiteral("SELECT Year FROM Parameter")).toString();
        } catch (const platform::db::Error &e) {
            // Not a statement database of ours (other password, no Parameter table, not a database at all).
            if ((e.code() & 0xff) != SQLITE_NOTADB || shipped.isEmpty() || shipped == key)
                return {};
        }
    }
    return {};
}

} // namespace

void RenameOldDataFiles(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? platform::ProgramFolder::path() : folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (file.suffix().toUpper() != QLatin1String("DATA"))
            continue;
        // Only a file is opened: a link to a named pipe passes the listing's filter, and reading it waits for ever.
        if (!file.isFile())
            continue;
        const QString base = file.completeBaseName();
        if (base.size() != 15 && base.size() != 16)
            continue;
        const QString suffix = yearSuffix(statementYear(file.filePath()));
        if (suffix.isEmpty())
            continue;
        const QString target = dir.filePath(base + u'-' + suffix + QStringLiteral(".data"));
        if (QFileInfo::exists(target))
            continue; // never replace a statement database of the current scheme
        QFile::rename(file.filePath(), target);
    }
}

} // namespace amendara
