#pragma once
// A throw-away world for the upgrade program: a package folder with its detail.txt, an installed product's
// folder, and a config folder for the marker file, all below one temporary folder.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// The value of a data column, as an expression.
#define FETCHED(Type, name) (*static_cast<Type *>(QTest::qData(#name, ::qMetaTypeId<Type>())))

namespace upgradetest {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The permission bits of a file or folder itself (a link's own, not followed); -1 when there is none.
inline int modeOf(const QString &path)
{
    struct stat st
    {
    };
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline bool setMode(const QString &path, int mode)
{
    return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Every file below `folder` (relative path -> content), for before/after comparisons.
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

struct World
{
    QTemporaryDir dir;
    QString package() const { return dir.path() + QStringLiteral("/package"); }
    QString product() const { return dir.path() + QStringLiteral("/apps/Taxello"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    QString marker() const { return config() + QStringLiteral("/Kelvarn.txt"); }

    World()
    {
        QDir().mkpath(package());
        QDir().mkpath(product());
        QDir().mkpath(config());
    }
    void detail(const QByteArray &content) const { writeFile(package() + QStringLiteral("/detail.txt"), content); }
    void packageFile(const QString &name, const QByteArray &content) const
    {
        writeFile(package() + QLatin1Char('/') + name, content);
    }
    void productFile(const QString &name, const QByteArray &content) const
    {
        writeFile(product() + QLatin1Char('/') + name, content);
    }
};

} // namespace upgradetest
