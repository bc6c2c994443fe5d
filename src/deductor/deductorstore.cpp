#include "deductorstore.h"

#include "main/routines.h"

#include <QList>
#include <utility>

namespace amendara::deductor {

namespace {

using Columns = QList<std::pair<QString, QString>>; // column name (fixed in code) -> value

// An empty box stores the empty text, never Null.
QString textOf(const QString &box)
{
    return box.isNull() ? QStringLiteral("") : box;
}

std::optional<Header> firstRow(platform::db::Database &db, const QString &table)
{
    auto st = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(table));
    if (!st.next())
        return std::nullopt;
    Header row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.insert(st.columnName(i).toLower(), st.value(i));
    return row;
}

bool fromYear2013(const Context &context)
{
    return startYear(context.finYearCode) >= 2013;
}

// The government block; the same in RParameter and, for an old category, in Parameter.
void appendGovernmentBlock(Columns &cols, const Boxes &b, const Context &context)
{
    const bool govt = isGovernment(context.category);
    const QString empty = QStringLiteral("");
    const auto blankIsEmpty = [&](const QString &text) { return trimBlanks(text).isEmpty() ? empty : text; };
    cols.append({ QStringLiteral("Ministry"), govt ? ministryCodeFor(b.ministry) : empty });
    cols.append(
        { QStringLiteral("StateGovt"), govt && !b.stateGovtText().isEmpty() ? QString::number(b.stateGovt) : empty });
    cols.append({ QStringLiteral("PAOCode"), govt ? blankIsEmpty(b.paoCode) : empty });
    cols.append({ QStringLiteral("DDOCode"), govt ? blankIsEmpty(b.ddoCode) : empty });
    cols.append({ QStringLiteral("OtherMinistry"), govt ? textOf(b.otherMinistry) : empty });
    cols.append({ QStringLiteral("PAORegNo"), govt ? textOf(b.paoRegNo) : empty });
    cols.append({ QStringLiteral("DDORegNo"), govt ? textOf(b.ddoRegNo) : empty });
    if (fromYear2013(context))
        cols.append({ QStringLiteral("AINNo"), govt ? textOf(b.ainNo) : empty });
}

Columns revisedColumns(const Boxes &b, const SaveInput &input)
{
    Columns cols;
    const auto add = [&cols](const char *column, const QString &value) {
        cols.append({ QLatin1String(column), textOf(value) });
    };
    add("TAN", input.tan);
    add("CoCode", QStringLiteral("Code"));
    add("coname", b.coName);
    add("branch", b.branch);
    for (int i = 0; i < 5; ++i)
        cols.append({ QStringLiteral("add%1").arg(i + 1), textOf(b.add[i]) });
    add("state", stateCodeForIndex(b.state));
    add("pin", b.pin);
    add("Coemailid", b.email);
    add("Costdcode", b.stdCd);
    add("Cotelno", b.phone);
    add("status", b.statusLetter());
    add("pan", b.pan.toUpper());
    add("person", b.person);
    add("desig", b.desig);
    for (int i = 0; i < 5; ++i)
        cols.append({ QStringLiteral("padd%1").arg(i + 1), textOf(b.padd[i]) });
    add("pstate", stateCodeForIndex(b.pstate));
    add("ppin", b.ppin);
    add("pemailid", b.pemail);
    add("pstdcode", b.pstdCd);
    add("ptelno", b.pphone);
    add("PMobileNo", b.mobile);
    appendGovernmentBlock(cols, b, input.context);
    if (fromYear2013(input.context)) {
        add("DedSTDNoAlt", b.dedStdAlt);
        add("DedTelNoAlt", b.dedTelAlt);
        add("DedEmailAlt", b.dedEmailAlt);
        add("ResPerSTDNoAlt", b.resStdAlt);
        add("ResPerTelNoAlt", b.resTelAlt);
        add("ResPerEmailAlt", b.resEmailAlt);
    }
    add("TANRegNo", b.resPersonPan);
    add("GSTN", b.gstn);
    return cols;
}

// Updates the first row of `table`, or adds one when it has none.
void writeRow(platform::db::Database &db, const QString &table, const Columns &cols, bool addWhenMissing)
{
    QStringList names, sets, marks;
    for (const auto &[name, value] : cols) {
        names << name;
        sets << name + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    const bool hasRow = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() > 0;
    QString sql;
    if (hasRow)
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT min(rowid) FROM %1)").arg(table, sets.join(u','));
    else if (addWhenMissing)
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
    else
        return;
    auto st = db.prepare(sql);
    int i = 1;
    for (const auto &col : cols)
        st.bind(i++, col.second);
    st.exec();
}

} // namespace

std::optional<Header> readHeader(platform::db::Database &db)
{
    if (auto revised = firstRow(db, QStringLiteral("RParameter")))
        return revised;
    return firstRow(db, QStringLiteral("Parameter"));
}

Boxes boxesFromHeader(const Header &h, const Context &context)
{
    const auto text = [&h](const char *column) { return NullToEmpty(h.value(QLatin1String(column))); };
    const QString status = text("status");
    Boxes b;
    b.coName = text("coname");
    b.branch = text("branch");
    for (int i = 0; i < 5; ++i)
        b.add[i] = NullToEmpty(h.value(QStringLiteral("add%1").arg(i + 1)));
    b.state = stateIndexForCode(text("state"));
    b.pin = text("pin");
    b.email = text("coemailid");
    b.stdCd = text("costdcode");
    b.phone = text("cotelno");
    b.mobile = text("pmobileno");
    b.status = categoryIndexOf(status);
    b.ministry = ministryIndexForCode(h.value(QStringLiteral("ministry")));
    b.pan = text("pan");
    b.person = text("person");
    b.desig = text("desig");
    for (int i = 0; i < 5; ++i)
        b.padd[i] = NullToEmpty(h.value(QStringLiteral("padd%1").arg(i + 1)));
    b.pstate = stateIndexForCode(text("pstate"));
    b.ppin = text("ppin");
    b.pemail = text("pemailid");
    b.pstdCd = text("pstdcode");
    b.pphone = text("ptelno");
    if (isGovernment(status)) {
        b.stateGovt = stateGovtIndexForCode(text("stategovt"));
        b.paoCode = text("paocode");
        b.ddoCode = text("ddocode");
        b.otherMinistry = text("otherministry");
        b.paoRegNo = text("paoregno");
        b.ddoRegNo = text("ddoregno");
    }
    const bool from2013 = fromYear2013(context);
    if (from2013) {
        b.dedStdAlt = text("dedstdnoalt");
        b.dedTelAlt = text("dedtelnoalt");
        b.dedEmailAlt = text("dedemailalt");
        b.resStdAlt = text("resperstdnoalt");
        b.resTelAlt = text("respertelnoalt");
        b.resEmailAlt = text("resperemailalt");
    }
    b.resPersonPan = text("tanregno");
    if (from2013 && (context.formNo == QLatin1String("24Q") || context.formNo == QLatin1String("26Q")))
        b.ainNo = text("ainno");
    b.gstn = text("gstn");
    return b;
}

void saveDeductor(platform::db::Database &db, const Boxes &boxes, const SaveInput &input)
{
    platform::db::Transaction transaction(db);
    writeRow(db, QStringLiteral("RParameter"), revisedColumns(boxes, input), true);
    if (input.oldCategory) {
        Columns cols;
        cols.append({ QStringLiteral("status"), boxes.statusLetter() });
        appendGovernmentBlock(cols, boxes, input.context);
        writeRow(db, QStringLiteral("Parameter"), cols, false);
    }
    transaction.commit();
}

} // namespace amendara::deductor
