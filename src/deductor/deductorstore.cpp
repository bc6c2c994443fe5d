/*
 * Converts between stored header columns and the boxes of the deductor screen. Reading takes a
 * CorrectionRecord from the statement store and copies its values in force into Boxes through the
 * field registry; saving builds a new record from Boxes the same way. The government columns come
 * from one shared block, so the corrected row and Parameter receive the same values. On reading,
 * the stored Status decides whether government boxes are filled; on saving, the category in the
 * context decides.
 */
#include "deductorstore.h"

#include "main/routines.h"
#include "main/statementstore.h"
#include "platform/text.h"

#include <QList>
#include <utility>

namespace amendara::deductor {

namespace {

using Columns = QList<std::pair<const char *, QString>>; // registry key (fixed in code) -> value

QLatin1StringView key(const char *name)
{
    return QLatin1StringView(name);
}

// An empty box stores the empty text, never Null.
QString textOf(const QString &box)
{
    return box.isNull() ? QStringLiteral("") : box;
}

bool fromYear2013(const Context &context)
{
    return context.kind().from(2013);
}

// The government block; the same in RParameter and, for an old category, in Parameter.
Columns governmentBlock(const Boxes &b, const Context &context)
{
    Columns cols;
    const bool govt = isGovernment(context.category);
    const QString empty = QStringLiteral("");
    // Trimming serves only the test: a text of blanks alone is stored empty, while any other text
    // keeps its own blanks.
    const auto blankIsEmpty = [&](const QString &text) { return platform::vbTrim(text).isEmpty() ? empty : text; };
    cols.append({ "Ministry", govt ? ministryCodeFor(b.ministry) : empty });
    // The empty entry in front of the states makes the index equal the code, so index 5 stores
    // "5". Index 0 shows no text and stores the empty text, not "0".
    cols.append({ "StateGovt", govt && !b.stateGovtText().isEmpty() ? QString::number(b.stateGovt) : empty });
    cols.append({ "PAOCode", govt ? blankIsEmpty(b.paoCode) : empty });
    cols.append({ "DDOCode", govt ? blankIsEmpty(b.ddoCode) : empty });
    cols.append({ "OtherMinistry", govt ? textOf(b.otherMinistry) : empty });
    cols.append({ "PAORegNo", govt ? textOf(b.paoRegNo) : empty });
    cols.append({ "DDORegNo", govt ? textOf(b.ddoRegNo) : empty });
    if (fromYear2013(context))
        cols.append({ "AINNo", govt ? textOf(b.ainNo) : empty });
    return cols;
}

// AINNo counts as part of the block, so for a year before 2013 the corrected record gets no value
// for it: the registry loop skips it and governmentBlock leaves it out.
bool inGovernmentBlock(QLatin1StringView name)
{
    return isGovernmentBox(name) || name == QLatin1StringView("AINNo");
}

// The corrected header: every box the statement has, the three category and state combos as their codes, and
// the government block.
CorrectionRecord revisedRecord(const Boxes &b, const SaveInput &input)
{
    CorrectionRecord r(fields::Table::Deductor);
    const auto set = [&r](const char *name, const QString &value) { r.setCorrected(key(name), textOf(value)); };
    set("Tan", input.tan);
    set("cocode", QStringLiteral("Code"));
    for (const fields::Field *f : fields::fieldsFor(fields::Table::Deductor, input.context.kind())) {
        const QString *box = b.text(key(f->key));
        // Combo keys have no text box and are set as codes below. Government keys are left to
        // governmentBlock, which empties them for other categories even when the boxes still hold
        // text.
        if (!box || inGovernmentBlock(key(f->key)))
            continue;
        set(f->key, key(f->key) == key("pan") ? box->toUpper() : *box);
    }
    set("state", stateCodeForIndex(b.state));
    set("Status", b.statusLetter());
    set("pstate", stateCodeForIndex(b.pstate));
    for (const auto &[name, value] : governmentBlock(b, input.context))
        set(name, value);
    return r;
}

// Updates the first row of Parameter (an old category's new letter and government details).
void writeSubmittedRow(platform::db::Database &db, const Columns &cols)
{
    if (!db.prepare(QStringLiteral("SELECT 1 FROM Parameter LIMIT 1")).next())
        return;
    QStringList sets;
    for (const auto &col : cols)
        sets << QLatin1String(col.first) + QStringLiteral(" = ?"); // deductor keys are Parameter's columns
    // The lowest rowid limits the update to one row. Values are bound from 1 in the order of the
    // SET list, so both loops must walk the same columns.
    auto st = db.prepare(QStringLiteral("UPDATE Parameter SET %1 WHERE rowid = (SELECT min(rowid) FROM Parameter)")
                             .arg(sets.join(u',')));
    int i = 1;
    for (const auto &col : cols)
        st.bind(i++, col.second);
    st.exec();
}

} // namespace

std::optional<CorrectionRecord> readHeader(platform::db::Database &db, const Context &context)
{
    return StatementStore(db, context.kind()).deductor();
}

Boxes boxesFromHeader(const CorrectionRecord &h, const Context &context)
{
    const auto text = [&h](const char *column) { return h.inForceText(key(column)); };
    const QString status = text("Status");
    const bool govt = isGovernment(status);
    Boxes b;
    for (const fields::Field *f : fields::fieldsFor(fields::Table::Deductor, context.kind())) {
        QString *box = b.text(key(f->key));
        if (box && (govt || !isGovernmentBox(key(f->key))))
            *box = h.inForceText(key(f->key));
    }
    b.state = stateIndexForCode(text("state"));
    b.status = categoryIndexOf(status);
    b.ministry = ministryIndexForCode(h.inForce(key("Ministry")));
    b.pstate = stateIndexForCode(text("pstate"));
    // For other categories the index stays -1, so the combo shows no selection.
    if (govt)
        b.stateGovt = stateGovtIndexForCode(text("StateGovt"));
    return b;
}

void saveDeductor(platform::db::Database &db, const Boxes &boxes, const SaveInput &input)
{
    platform::db::Transaction transaction(db);
    CorrectionRecord revised = revisedRecord(boxes, input);
    StatementStore(db, input.context.kind()).saveCorrection(revised);
    if (input.oldCategory) {
        // Status is not in the government block, so no column is set twice. The letter comes from
        // the chosen entry but the block follows the context's category, so the caller must keep
        // the two in step.
        Columns cols { { "Status", boxes.statusLetter() } };
        cols.append(governmentBlock(boxes, input.context));
        writeSubmittedRow(db, cols);
    }
    transaction.commit();
}

} // namespace amendara::deductor
