/*
 * Looks up payees in gDb's Payee table and adds those it does not find. A search by exact name and
 * trimmed first PAN comes first; only when it returns no row is a new code worked out from the
 * stored ones and a row inserted under it, with texts shortened to the sizes the table itself
 * declares. Nothing is cached, so sizes and codes are read afresh for each payee added.
 */
#include "main/payee.h"

#include "main/settings.h"
#include "platform/text.h"

#include <QRegularExpression>

namespace amendara {

namespace {

// The declared size of a text column ("TEXT(50)" gives 50); -1 when it declares none.
int declaredSize(const QString &table, const QString &column)
{
    platform::db::Statement info = gDb.prepare(QStringLiteral("PRAGMA table_info(") + table + u')');
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    while (info.next()) {
        if (info.text(QStringLiteral("name")).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // Only a single number in brackets counts: VARCHAR( 30 ) gives 30, while DECIMAL(10,2)
        // gives -1 and so leads to no cut.
        const QRegularExpressionMatch m = size.match(info.text(QStringLiteral("type")));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    return -1;
}

QString cutToColumn(const QString &value, const QString &column)
{
    const int size = declaredSize(QStringLiteral("Payee"), column);
    return size >= 0 ? value.left(size) : value;
}

} // namespace

QString NextPayeeCode(const QString &name)
{
    const QString first = name.left(1);
    // Codes of either case count: the list has always compared its codes without regard to case.
    platform::db::Statement query = gDb.prepare(
        QStringLiteral("SELECT glcd FROM Payee WHERE substr(glcd, 1, 1) = ?1 COLLATE NOCASE AND length(glcd) = 5 "
                       "ORDER BY glcd COLLATE NOCASE DESC LIMIT 1"));
    query.bind(1, first);
    if (query.next()) {
        // With "r0041" as the highest code, mid gives "0041", so the name "Ravi" gets "R0042".
        const qint64 next = qint64(platform::vbVal(QStringView(query.text(0)).mid(1, 4))) + 1;
        return first.toUpper() + QString::number(next).rightJustified(4, u'0');
    }
    return first.toUpper() + QLatin1String("0001");
}

QString FindOrAddPayee(const QString &name, const QString &serialNo, const QString &firstPan, const QString &secondPan)
{
    const QString pan = firstPan.trimmed();
    platform::db::Statement find = gDb.prepare(
        pan.isEmpty()
            ? QStringLiteral("SELECT glcd FROM Payee WHERE acname = ?1 AND (pan1 IS NULL OR pan1 = '') "
                             "ORDER BY rowid LIMIT 1")
            : QStringLiteral("SELECT glcd FROM Payee WHERE acname = ?1 AND pan1 = ?2 ORDER BY rowid LIMIT 1"));
    find.bind(1, name);
    // Only the statement for a given PAN contains ?2.
    if (!pan.isEmpty())
        find.bind(2, pan);
    if (find.next())
        return find.isNull(0) ? QString(QLatin1String("")) : find.text(0);

    const QString code = NextPayeeCode(name);
    platform::db::Statement add
        = gDb.prepare(QStringLiteral("INSERT INTO Payee (glcd, SrNo, acname, pan1, pan2) VALUES (?1, ?2, ?3, ?4, ?5)"));
    add.bind(1, code);
    if (gFormNo == QLatin1String("24Q"))
        add.bind(2, platform::vbVal(serialNo));
    else
        add.bind(2, platform::db::Null {});
    add.bind(3, cutToColumn(name, QStringLiteral("acname")));
    add.bind(4, pan.isEmpty() ? QString() : cutToColumn(firstPan, QStringLiteral("pan1")));
    // Blanks go before the cut so that they use up none of the column's size: "ABCDE 1234F" fits a
    // size of 10 whole.
    if (secondPan.trimmed().isEmpty())
        add.bind(5, QString());
    else
        add.bind(5, cutToColumn(QString(secondPan).remove(u' '), QStringLiteral("pan2")));
    add.exec();
    return code;
}

} // namespace amendara
