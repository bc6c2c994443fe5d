#include "olderdeducteeimport.h"

#include "deductee/check/checkfacts.h"
#include "deductee/check/recordsnapshot.h"
#include "deducteeedit.h"
#include "deducteesave.h"
#include "main/fieldregistry.h"
#include "main/statementstore.h"
#include "workbook/workbook.h"

#include <QtNumeric>

namespace amendara::deductee {

using imports::CellBinding;
using imports::ImportSession;
using imports::Take;

namespace {

QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

// A header's code selects a field whatever the statement's form: the code of Forms 26Q and 27Q, and that of
// Form 24Q (none where the form has no such column). The total tax deducted ("(424)", "(322)") selects none:
// it is worked out from the tax, surcharge and cess.
struct HeaderCode
{
    const char *code;
    const char *code24Q;
    CellBinding binding; // its column set per workbook
};
const HeaderCode kHeaderCodes[] = {
    { "(415)", nullptr, { 0, "Status", Take::Text } },
    { "(416)", "(315)", { 0, "Pan", Take::Text } },
    { "(417)", "(316)", { 0, "PartyName", Take::Text } },
    { "(418)", "(317)", { 0, "DocDt", Take::Text } },
    { "(419)", "(318)", { 0, "DocAmt", Take::Number } },
    { "(420)", nullptr, { 0, "PaidCr", Take::Text } },
    { "(421)", "(319)", { 0, "GrossAmt", Take::Number } },
    { "(422)", "(320)", { 0, "SurAmt", Take::Number } },
    { "(423)", "(321)", { 0, "EduCess", Take::Number } },
    { "(425)", "(323)", { 0, "TaxAllot", Take::Number } },
    { "(426)", "(324)", { 0, "DedDt", Take::Text } },
    // The rate of deduction; on Form 24Q the employee's serial number.
    { "(427)", "(314)", { 0, "TdsRate", Take::Number } },
    { "(428)", "(326)", { 0, "SplSection", Take::Text } },
};

// The field a header names, whatever its code: the PAN reference number, the value of purchase (Form 27EQ
// has it), the TDS.
std::optional<CellBinding> bindingByName(const QString &header)
{
    const auto is
        = [&header](const char *name) { return header.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("PAN Ref") || is("PAN Reference"))
        return CellBinding { 0, "PanRef", Take::Text };
    if (is("Gross"))
        return CellBinding { 0, "PostedTds", Take::Number };
    if (header.startsWith(QLatin1String("Tds"), Qt::CaseInsensitive))
        return CellBinding { 0, "GrossAmt", Take::Number };
    return std::nullopt;
}

// What an empty cell puts into a field: the first entry of the deductee code list, else nothing (an empty box).
QVariant emptyCellValue(const char *key)
{
    return qstrcmp(key, "Status") == 0 ? QVariant(QStringLiteral("1")) : QVariant();
}

class OlderRows
{
public:
    OlderRows(ImportSession &session, const QString &period, const OlderImportLists &lists, const ShownFacts &panel)
        : m_session(session)
        , m_store(session.store())
        , m_kind(session.kind())
        , m_edit(m_store)
        , m_period(period)
        , m_lists(lists)
        , m_panel(panel)
        , m_used(platform::vbValCurrency(panel.usedByDeductees))
        , m_facts(session.database())
    {
    }

    void run(const workbook::Sheet &sheet, int lastRow, const QList<CellBinding> &bindings)
    {
        // Each binding whose field the statement has, made ready once for every row.
        std::vector<Placed> placed;
        for (const CellBinding &binding : bindings) {
            if (fields::findField(fields::Table::Deductee, k(binding.key), m_kind))
                placed.push_back({ binding, imports::RowBinding(fields::Table::Deductee, { &binding, 1 }, m_kind) });
        }
        const std::optional<CorrectionRecord> challan = m_store.challan(m_period);
        m_section = challan ? challan->submittedText(k("TdsCd")) : QString();
        m_challan = readChallanFacts(m_session.database(), m_kind, m_period);
        qint64 serial = 0;
        for (int row = 2; row <= lastRow; ++row) {
            m_session.beginRow(row);
            const CorrectionRecord added = addition(sheet, row, placed);
            check(added);
            // The rows take consecutive serials from the one the challan's next deductee takes.
            serial = serial == 0 ? m_edit.nextSerial(m_period, m_kind.consolidated) : serial + 1;
            m_edit.add(m_period, serial, added);
            m_session.countStored();
            countDeposit(added);
        }
        // The deposits kept for the panel are those the statement now holds.
        if (lastRow >= 2 && m_used != platform::vbValCurrency(readBalancePanel(m_store, m_period).usedByDeductees))
            throw std::runtime_error("the deposits of the challan differ from those kept during the import");
    }

private:
    struct Placed
    {
        CellBinding binding;
        imports::RowBinding cell;
    };

    // The row as the screen's Save stores it from boxes holding the row's cells: each field of a binding (an
    // empty cell an empty box), the total tax deducted worked out as the frame works it out.
    CorrectionRecord addition(const workbook::Sheet &sheet, int row, const std::vector<Placed> &placed)
    {
        CorrectionRecord values(fields::Table::Deductee);
        QHash<QString, int> columns; // the column that gave each field its value
        for (const Placed &p : placed) {
            if (sheet.cell(row, p.binding.column).isEmpty())
                values.setCorrected(k(p.binding.key), emptyCellValue(p.binding.key));
            else
                p.cell.bind(values, sheet, row);
            columns.insert(QLatin1String(p.binding.key), p.binding.column);
        }
        const auto text = [&values](const char *key) { return values.correctedText(k(key)); };
        const auto inList = [&](const char *key, const QStringList &entries) {
            if (text(key).isEmpty() || entries.contains(text(key)))
                return;
            QStringList named = entries;
            if (named.removeAll(QString()) > 0)
                named << QStringLiteral("or none");
            m_session.refuse(QStringLiteral("column %1: \"%2\" is not an entry of its list (%3).")
                                 .arg(imports::columnLetters(columns.value(QLatin1String(key))), text(key),
                                      named.join(QStringLiteral(", "))));
        };
        inList("Status", m_lists.deducteeCodes);
        inList("SplSection", m_lists.reasons);
        const bool bookEntryOpen = correctedBookEntryOpen(m_kind, QString(), QString());
        if (bookEntryOpen)
            inList("PaidCr", m_lists.bookEntries);

        SavedBoxes boxes;
        for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, m_kind)) {
            if (field->correctedControl && values.correctedKeys().contains(QLatin1String(field->key)))
                boxes.texts.insert(QLatin1String(field->correctedControl), text(field->key));
        }
        const TaxBoxes tax { text("GrossAmt"),
                             text("SurAmt"),
                             text("EduCess"),
                             QString(),
                             QString(),
                             QString(),
                             correctedTaxDecimals(m_kind) };
        boxes.texts.insert(QStringLiteral("txtTot"), displayText(QVariant::fromValue(calcTotalTax(tax))));
        boxes.bookEntryEnabled = bookEntryOpen;
        boxes.grossingUpShown = m_kind.is27Q();
        CorrectionRecord record(fields::Table::Deductee);
        setSavedColumns(record, boxes, m_kind, true);
        return record;
    }

    // The balance panel once a row is stored: its deposit is used, the balance less by as much.
    void countDeposit(const CorrectionRecord &added)
    {
        const platform::Currency deposit = platform::vbValCurrency(added.correctedText(k("TaxAllot")));
        m_used += deposit;
        m_challan.deducteeTotal += deposit;
        m_panel.usedByDeductees = displayText(QVariant::fromValue(m_used));
        m_panel.balance = displayText(QVariant::fromValue(platform::vbValCurrency(m_panel.allocatable) - m_used));
    }

    // The older record check of the screen's Save on the row as the screen would show it; it asks no question,
    // so anything but a pass refuses the row with the check's message.
    void check(const CorrectionRecord &added)
    {
        DeducteeCheckInput input;
        input.kind = m_kind;
        input.adding = true;
        input.period = m_period;
        input.challanSection = m_section;
        DeducteeSnapshot snapshot = snapshotFromRecord(added, input, m_panel);
        snapshot.facts = m_facts.read(snapshot, &m_challan);
        const OlderCheckResult result = checkOlderDeductee(std::move(snapshot));
        if (result.outcome != OlderCheckResult::Passed)
            m_session.refuse(result.message ? result.message->text
                                            : QStringLiteral("The record check refused the row."));
    }

    ImportSession &m_session;
    StatementStore &m_store;
    const StatementKind &m_kind;
    DeducteeEdit m_edit;
    QString m_period;
    const OlderImportLists &m_lists;
    QString m_section;
    ShownFacts m_panel; // the challan's balance panel as the screen would show it now
    platform::Currency m_used;
    CheckFactsReader m_facts;
    ChallanFacts m_challan; // the check's facts of the challan, read once; its deposits kept as m_used is
};

} // namespace

QList<CellBinding> olderBindings(const QStringList &headers, const QString &formNo)
{
    const int lastColumn = formNo == QLatin1String("24Q") ? 18 : 19;
    QList<CellBinding> bindings;
    for (int column = 3; column <= lastColumn; ++column) {
        const QString header = headers.value(column - 1);
        const QString code = header.right(5);
        for (const HeaderCode &line : kHeaderCodes) {
            if (code == QLatin1String(line.code) || (line.code24Q && code == QLatin1String(line.code24Q))) {
                bindings.append(line.binding);
                bindings.last().column = column;
            }
        }
        if (std::optional<CellBinding> named = bindingByName(header)) {
            named->column = column;
            bindings.append(*named);
        }
    }
    return bindings;
}

imports::ImportWork olderWorkbookImport(const QString &path, const QString &period, const OlderImportLists &lists)
{
    return [path, period, lists](ImportSession &session) {
        const QString formNo = session.kind().formNo;
        const std::unique_ptr<workbook::Workbook> book
            = session.openWorkbook(path, { false, true, { QStringLiteral("Deductee") } });
        const workbook::Sheet &sheet = book->sheet(book->activeSheetIndex());
        // The headers: a sheet of exactly this name, whichever sheet the workbook opens on.
        const workbook::Sheet *headers = nullptr;
        for (int i = 0; i < book->sheetCount() && !headers; ++i) {
            if (book->sheet(i).name() == QLatin1String("Deductee"))
                headers = &book->sheet(i);
        }

        // Column O against what the challan has left, down to the last used row: each cell an amount by the rule
        // of every amount column (an empty cell 0), a cell that is none refusing its row.
        static const fields::Field amount { "Amount", "Amount", "Amount", fields::Type::Currency };
        std::optional<platform::Currency> columnO = platform::Currency();
        for (int row = 2; row <= sheet.rowCount(); ++row) {
            const platform::Currency cell
                = imports::takeCellAt(sheet, row, 15, Take::Number, amount).value<platform::Currency>();
            qint64 sum = 0;
            if (!columnO || qAddOverflow(columnO->raw(), cell.raw(), &sum))
                columnO.reset();
            else
                columnO = platform::Currency::fromRaw(sum);
        }
        const ShownFacts panel = readBalancePanel(session.store(), period);
        if (!columnO)
            session.refuse(QList<int>(),
                           QStringLiteral("Column O does not add up to an amount: its sum is beyond what an "
                                          "amount holds."));
        if (*columnO + platform::vbValCurrency(panel.usedByDeductees) > platform::vbValCurrency(panel.deposited))
            session.refuse(QList<int>(), kOverChallanAmount);
        const QString formCode = sheet.text(1, 1).right(5);
        if (((formNo == QLatin1String("26Q") || formNo == QLatin1String("27Q")) && formCode != QLatin1String("(414)"))
            || (formNo == QLatin1String("24Q") && formCode != QLatin1String("(313)")))
            session.refuse(QList<int>(), kWrongFormSheet);
        if (!headers)
            session.refuse(QList<int>(), kNoDeducteeSheet);

        const int lastRow = sheet.lastFilledRow(1);
        session.setSheet(sheet.name(), lastRow - 1);
        OlderRows(session, period, lists, panel).run(sheet, lastRow, olderBindings(headers->headers(), formNo));
    };
}

} // namespace amendara::deductee
