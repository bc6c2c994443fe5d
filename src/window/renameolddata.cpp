#include "renameolddata.h"

#include "main/statementdb.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>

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
    try {
        platform::db::Database db;
        openKeyed(db, path);
        return db.scalar(QStringLiteral("SELECT Year FROM Parameter")).toString();
    } catch (const platform::db::Error &) {
        // Not a statement database of ours (other password, no Parameter table, not a database at all).
        return {};
    }
}

} // namespace

void RenameOldDataFiles(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? platform::ProgramFolder::path() : folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (file.suffix().toUpper() != QLatin1String("DATA"))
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
