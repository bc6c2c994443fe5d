// Builds the template statement database base.sys from the schema SQL files, keyed with the database password
// of the settings file that is shipped with the program (so the password never appears in source).
//
//   mktemplate <amendara.conf> <output base.sys> <schema.sql>...
//
// The files are executed in the order given. The template is written to a temporary name and renamed when
// complete, so a failed build never leaves a half-made template behind.

#include "platform/passwordline.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "mktemplate: %s\n", qPrintable(message));
    return 1;
}

bool build(const QString &output, const QByteArray &key, const QStringList &sqlFiles, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(output).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        *error = QStringLiteral("cannot create %1: %2").arg(output, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    // The same page size as every statement database the program opens (see platform/db).
    bool ok = sqlite3_exec(db, "PRAGMA cipher_default_page_size = 4096", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK;
    if (!ok)
        *error = QStringLiteral("cannot key %1").arg(output);
    for (qsizetype i = 0; ok && i < sqlFiles.size(); ++i) {
        QFile f(sqlFiles.at(i));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(sqlFiles.at(i));
            ok = false;
            break;
        }
        const QByteArray sql = "BEGIN;\n" + f.readAll() + "\nCOMMIT;";
        char *message = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            *error = QStringLiteral("%1: %2").arg(sqlFiles.at(i), QString::fromUtf8(message ? message : "error"));
            ok = false;
        }
        sqlite3_free(message);
    }
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        *error = QStringLiteral("cannot close %1").arg(output);
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return fail(QStringLiteral("usage: mktemplate <amendara.conf> <output> <schema.sql>..."));

    QFile conf(args.at(1));
    const platform::PasswordLine password
        = platform::readPasswordLine(conf.open(QIODevice::ReadOnly) ? conf.readAll() : QByteArray());
    if (password.state != platform::PasswordLine::InForce)
        return fail(QStringLiteral("%1 holds no usable database password").arg(args.at(1)));
    const QByteArray key = password.password.toUtf8();

    const QString output = args.at(2);
    const QString temporary = output + QStringLiteral(".tmp");
    QFile::remove(temporary);
    QString error;
    if (!build(temporary, key, args.mid(3), &error)) {
        QFile::remove(temporary);
        return fail(error);
    }
    QFile::remove(output);
    if (!QFile::rename(temporary, output)) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot write %1").arg(output));
    }
    return 0;
}
