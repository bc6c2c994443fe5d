#include "challanlist.h"

#include "main/correction.h"
#include "platform/db/database.h"

namespace amendara::deductee {

using platform::Currency;

namespace {

// The term of a deposited sum: the corrected value, else the submitted one, else 0.
QString term(const char *column)
{
    return QStringLiteral("COALESCE(b.%1, a.%1, 0)").arg(QLatin1String(column));
}

QString depositedSum()
{
    return term("TdsAmt") + u'+' + term("TdsSur") + u'+' + term("EduCess") + u'+' + term("TdsInt") + u'+'
        + term("TdsOth");
}

QString plainAmount(Currency amount)
{
    return displayText(QVariant::fromValue(amount));
}

QString plainOrEmpty(const platform::db::Statement &st, int column)
{
    return st.isNull(column) ? QString(QLatin1String("")) : plainAmount(st.currency(column));
}

QString textOrEmpty(const platform::db::Statement &st, int column)
{
    return st.isNull(column) ? QString(QLatin1String("")) : st.text(column);
}

} // namespace

QStringList challanHeaders()
{
    return { QStringLiteral("Challan No"),    QStringLiteral("Tds Code"),
             QStringLiteral("Amt Deposited"), QStringLiteral("Date of Deposit"),
             QStringLiteral("Challan"),       QStringLiteral("Bsr"),
             QStringLiteral("Tds"),           QStringLiteral("Sur"),
             QStringLiteral("EduCess"),       QStringLiteral("int"),
             QStringLiteral("Other"),         QStringLiteral("ChequeNo"),
             QStringLiteral("NilChln") };
}

QVector<QStringList> readChallanList(platform::db::Database &db)
{
    platform::db::Statement st = db.prepare(
        QStringLiteral("SELECT a.Period, a.TdsCd, %1, a.ChlnDt, a.Challan, a.BSRCode, a.TdsAmt, a.TdsSur, a.EduCess,"
                       " a.TdsInt, a.TdsOth, a.ChqNo, a.NilChln"
                       " FROM Challan a LEFT JOIN RChallan b ON b.Period = a.Period"
                       " ORDER BY CAST(a.Period AS INTEGER), a.rowid")
            .arg(depositedSum()));
    QVector<QStringList> rows;
    while (st.next()) {
        const Currency deposited = st.currency(2);
        QStringList row;
        row.reserve(ChallanColumnCount);
        row << textOrEmpty(st, 0) << textOrEmpty(st, 1) << plainAmount(deposited) << platform::toDayFirst(st.date(3))
            << textOrEmpty(st, 4) << textOrEmpty(st, 5);
        for (int column = 6; column <= 10; ++column)
            row << plainOrEmpty(st, column);
        row << textOrEmpty(st, 11);
        if (!st.isNull(12))
            row << st.text(12);
        else
            row << (deposited > Currency() ? QStringLiteral("N") : QStringLiteral("Y"));
        rows.append(row);
    }
    return rows;
}

std::optional<Currency> allocatableAmount(platform::db::Database &db, const QString &period)
{
    platform::db::Statement st
        = db.prepare(QStringLiteral("SELECT %1 - %2 - %3 FROM Challan a LEFT JOIN RChallan b ON b.Period = a.Period"
                                    " WHERE a.Period = ? ORDER BY a.rowid LIMIT 1")
                         .arg(depositedSum(), term("IntAllot"), term("OthsAllot")));
    st.bind(1, period);
    if (!st.next())
        return std::nullopt;
    return st.currency(0);
}

} // namespace amendara::deductee
