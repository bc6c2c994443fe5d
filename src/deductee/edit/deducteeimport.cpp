#include "deducteeimport.h"

#include "deductee/check/checkfacts.h"
#include "deductee/check/recordsnapshot.h"
#include "deductee/check/sectioncodes.h"
#include "deducteeedit.h"
#include "deducteesave.h"
#include "main/statementstore.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "workbook/workbook.h"

#include <algorithm>
#include <vector>

namespace amendara::deductee {

using imports::CellBinding;
using imports::ImportSession;
using imports::Take;

namespace {

QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

// Column A to C of every layout.
constexpr int kKindColumn = 1, kSerialColumn = 2, kChallanColumn = 3;

// Forms 24Q and 26Q carry the section code and the certificate number where the 27Q layout has them, from
// 2013-14, when a deductee row has a section of its own (the challan none); before, these columns are not read.
const CellBinding layout24Q[] = {
    { 4, "PanRef", Take::UpperCase },  { 6, "Pan", Take::Unchanged },    { 7, "PartyName", Take::Unchanged },
    { 8, "Section", Take::Unchanged }, { 9, "DocDt", Take::Text },       { 10, "DedDt", Take::Unchanged },
    { 11, "DocAmt", Take::Number },    { 12, "GrossAmt", Take::Number }, { 13, "SurAmt", Take::Number },
    { 14, "EduCess", Take::Number },   { 16, "TaxAllot", Take::Number }, { 18, "SplSection", Take::Unchanged },
    { 19, "CertNo", Take::Unchanged },
};
const CellBinding layout26Q[] = {
    { 4, "PanRef", Take::UpperCase },      { 7, "Pan", Take::Unchanged },     { 8, "PartyName", Take::Unchanged },
    { 9, "Section", Take::Unchanged },     { 10, "DocDt", Take::Text },       { 17, "DedDt", Take::Unchanged },
    { 11, "DocAmt", Take::Number },        { 12, "GrossAmt", Take::Number },  { 13, "SurAmt", Take::Number },
    { 14, "EduCess", Take::Number },       { 16, "TaxAllot", Take::Number },  { 18, "TdsRate", Take::Number },
    { 19, "SplSection", Take::Unchanged }, { 20, "CertNo", Take::Unchanged },
};
// The widths of the remittance columns are those of their columns in the revised rows where the registry's
// boxes give none or a narrower one (the certificate number's box takes 10 from 2013-14). A statement before
// 2013-14 stores these columns too: its revised rows have them, though its screen does not show them.
const CellBinding layout27Q[] = {
    { 4, "PanRef", Take::UpperCase },
    { 6, "Pan", Take::Unchanged },
    { 7, "PartyName", Take::Unchanged },
    { 8, "Section", Take::Unchanged, 3 },
    { 9, "DocDt", Take::Text },
    { 16, "DedDt", Take::Unchanged },
    { 10, "DocAmt", Take::Number },
    { 11, "GrossAmt", Take::Number },
    { 12, "SurAmt", Take::Number },
    { 13, "EduCess", Take::Number },
    { 15, "TaxAllot", Take::Number },
    { 17, "TdsRate", Take::Number },
    { 18, "SplSection", Take::Unchanged },
    { 19, "CertNo", Take::Unchanged, 20 },
    { 20, "ItTdsRate", Take::Unchanged, 1 },
    { 22, "15CA", Take::Text },
    { 25, "EmailIdDeductee", Take::Unchanged },
    { 26, "ContactDeductee", Take::Unchanged },
    { 27, "AddressDeductee", Take::Unchanged },
    { 28, "TINDeductee", Take::Text },
};

// The deductee code no column gives, for an addition: 1 (a company) for a PAN whose fourth letter is C, else 2;
// Form 24Q has none.
QString deducteeCode(const QString &pan, const StatementKind &kind)
{
    if (kind.is24Q())
        return QString();
    return pan.size() == 10 && pan.at(3).toUpper() == u'C' ? QStringLiteral("1") : QStringLiteral("2");
}

// An addition as the deductee screen's Save stores it from boxes holding the sheet's values: every column, an
// empty box as an empty text or 0, the total tax deducted worked out from the tax, surcharge and cess. The
// section code is the challan's where the sheet gives none (a statement before 2013-14).
CorrectionRecord additionOf(const CorrectionRecord &values, const StatementKind &kind, const QString &challanSection)
{
    SavedBoxes boxes;
    for (const QString &key : values.correctedKeys()) {
        const QByteArray name = key.toLatin1();
        if (const fields::Field *field = fields::findField(fields::Table::Deductee, k(name.constData()), kind)) {
            // A box holds a text, an empty one too.
            const QString text = values.correctedText(k(name.constData()));
            if (field->correctedControl)
                boxes.texts.insert(QLatin1String(field->correctedControl), text.isNull() ? QStringLiteral("") : text);
        }
    }
    boxes.texts.insert(QStringLiteral("cmbRBookEntry"), QStringLiteral("N"));
    const TaxBoxes tax { values.correctedText(k("GrossAmt")),
                         values.correctedText(k("SurAmt")),
                         values.correctedText(k("EduCess")),
                         QString(),
                         QString(),
                         QString() };
    boxes.texts.insert(QStringLiteral("txtTot"), displayText(QVariant::fromValue(calcTotalTax(tax))));
    boxes.texts.insert(QStringLiteral("txtRTds"), values.correctedText(k("GrossAmt")));
    boxes.texts.insert(QStringLiteral("txtRSurcharge"), values.correctedText(k("SurAmt")));
    boxes.texts.insert(QStringLiteral("txtREduCess"), values.correctedText(k("EduCess")));
    if (boxes.text("cmbTdsCode_1").isEmpty())
        boxes.texts.insert(QStringLiteral("cmbTdsCode_1"), challanSection);
    boxes.texts.insert(QStringLiteral("cmbRCode"), deducteeCode(values.correctedText(k("Pan")), kind));
    // A cash withdrawal under section 4NF is split at 20 lakh and at 1 crore, which the record check asks and no
    // column gives: the part of the amount paid above 20 lakh up to 1 crore, and the part above 1 crore.
    if (boxes.text("cmbTdsCode_1") == QLatin1String("4NF")) {
        const QVariant paid = values.corrected(k("DocAmt"));
        const Currency amount = paid.canConvert<Currency>() ? paid.value<Currency>() : Currency();
        const Currency twentyLakh = Currency::fromUnits(2000000), crore = Currency::fromUnits(10000000);
        const auto plain = [](Currency part) { return displayText(QVariant::fromValue(std::max(part, Currency()))); };
        boxes.texts.insert(QStringLiteral("txtLess1CroreR"), plain(std::min(amount, crore) - twentyLakh));
        boxes.texts.insert(QStringLiteral("txtMore1CroreR"), plain(amount - crore));
    }
    CorrectionRecord record(fields::Table::Deductee);
    setSavedColumns(record, boxes, kind, true);
    // The columns the statement's screen does not show in its year, as the sheet gives them.
    for (const QString &key : values.correctedKeys()) {
        const QByteArray name = key.toLatin1();
        if (!fields::findField(fields::Table::Deductee, k(name.constData()), kind))
            record.setCorrected(k(name.constData()), values.corrected(k(name.constData())));
    }
    return record;
}

// A correction of a submitted row: the sheet's columns, the book entry "N", and the total tax deducted worked
// out as the screen works it out when the tax, surcharge or cess is corrected.
CorrectionRecord correctionOf(const CorrectionRecord &values, const CorrectionRecord &row)
{
    CorrectionRecord correction = values;
    correction.setCorrected(k("PaidCr"), QStringLiteral("N"));
    const TaxBoxes tax { values.correctedText(k("GrossAmt")), values.correctedText(k("SurAmt")),
                         values.correctedText(k("EduCess")),  row.submittedText(k("GrossAmt")),
                         row.submittedText(k("SurAmt")),      row.submittedText(k("EduCess")) };
    if (!tax.correctedTds.isEmpty() || !tax.correctedSurcharge.isEmpty() || !tax.correctedCess.isEmpty())
        correction.setCorrected(k("TdsAmt"), QVariant::fromValue(calcTotalTax(tax)));
    return correction;
}

// The wordings the screen's lists show for the nature and country codes a record holds, read once per code.
class Wordings
{
public:
    QString nature(platform::db::Database &db, const QString &code)
    {
        return lookUp(db, m_natures, "SELECT Nature FROM RemittNatureNew WHERE Code = ? LIMIT 1", code);
    }
    QString country(platform::db::Database &db, const QString &code)
    {
        return lookUp(db, m_countries, "SELECT Country FROM RemittCountry WHERE Code = ? LIMIT 1", code);
    }

private:
    static QString lookUp(platform::db::Database &db, QHash<QString, QString> &known, const char *sql,
                          const QString &code)
    {
        if (code.isEmpty())
            return QString();
        auto it = known.constFind(code);
        if (it == known.cend())
            it = known.insert(code, db.scalar(QString::fromLatin1(sql), code).toString());
        return *it;
    }
    QHash<QString, QString> m_natures, m_countries;
};

// A challan rows are imported into, read once: its section, its balance panel and the facts of the record check
// that its rows share. The deposits of its deductees (facts.deducteeTotal) are kept up to date with every row the
// import stores, so that each row is checked against the balance the rows before it left, without reading the
// whole challan again.
struct ChallanState
{
    QString section; // as submitted
    Currency deposited;
    ChallanFacts facts;

    ShownFacts shown() const
    {
        const auto plain = [](Currency amount) { return displayText(QVariant::fromValue(amount)); };
        const Currency allocatable = facts.allocatable.value_or(Currency());
        ShownFacts shown;
        shown.deposited = plain(deposited);
        shown.usedByDeductees = plain(facts.deducteeTotal);
        shown.allocatable = plain(allocatable);
        shown.balance = plain(allocatable - facts.deducteeTotal);
        return shown;
    }
};

// The deposit a deductee row counts with in its challan's total: the corrected one, else the submitted one;
// none 0.
Currency depositInForce(const CorrectionRecord &row)
{
    const QVariant deposit = row.inForce(k("TaxAllot"));
    return deposit.canConvert<Currency>() ? deposit.value<Currency>() : Currency();
}

// The record check of the screen's Save on `shown` (the row as the screen would show it with the sheet's
// values typed in). A refusal refuses the row; a question is answered Yes as the screen's user may answer it and
// asked once for the whole workbook before the commit (ImportSession::ask). The PAN goes in capitals, as the
// check leaves it.
void check(ImportSession &session, Wordings &wordings, CheckFactsReader &reader, const ChallanState &challan,
           const CorrectionRecord &shown, const DeducteeCheckInput &input, CorrectionRecord &correction)
{
    platform::db::Database &db = session.database();
    ShownFacts facts = challan.shown();
    facts.submittedNature = wordings.nature(db, shown.submittedText(k("NatureOfRemit")));
    facts.correctedNature = wordings.nature(db, shown.correctedText(k("NatureOfRemit")));
    facts.submittedCountry = wordings.country(db, shown.submittedText(k("CountryOfRemit")));
    facts.correctedCountry = wordings.country(db, shown.correctedText(k("CountryOfRemit")));
    DeducteeSnapshot snapshot = snapshotFromRecord(shown, input, facts);
    snapshot.facts = reader.read(snapshot, &challan.facts);
    QHash<QString, QString> rewritten;
    CheckResult result;
    for (CheckStep from = CheckStep::AmountAgainstTotal;; from = result.resumeAt) {
        result = checkDeductee(snapshot, from);
        for (auto it = result.rewritten.cbegin(); it != result.rewritten.cend(); ++it) {
            snapshot.setText(it.key(), it.value());
            rewritten.insert(it.key(), it.value());
        }
        if (result.outcome != CheckResult::Question)
            break;
        session.ask(result.message->text);
    }
    if (result.outcome != CheckResult::Passed)
        session.refuse(result.message ? result.message->text : QStringLiteral("The record check refused the row."));
    const auto pan = rewritten.constFind(box::txtRPan);
    if (pan != rewritten.cend() && !correction.correctedText(k("Pan")).isEmpty())
        correction.setCorrected(k("Pan"), *pan);
}

class RowImport
{
public:
    RowImport(ImportSession &session, std::span<const CellBinding> layout)
        : m_session(session)
        , m_store(session.store())
        , m_kind(session.kind())
        , m_edit(m_store)
        // Form 27Q stores its remittance columns in every year; Forms 24Q and 26Q read the section and the
        // certificate only in the years their screen shows them.
        , m_binding(fields::Table::Deductee, layout, m_kind,
                    m_kind.is27Q() ? imports::RowBinding::Years::Every : imports::RowBinding::Years::OfStatement)
        , m_rowIds(m_store)
        , m_facts(session.database())
        , m_today(platform::clock::today())
    {
        if (fields::findField(fields::Table::Deductee, k("Section"), m_kind)) {
            m_sections = sectionCodes(m_kind.formNo, m_kind.year, m_kind.quarter);
            for (const CellBinding &binding : layout) {
                if (qstrcmp(binding.key, "Section") == 0)
                    m_sectionColumn = binding.column;
            }
        }
    }

    void run(const workbook::Sheet &sheet, int lastRow)
    {
        // The deposits of the challans the sheet names, read before any row is stored (a challan's rows change
        // only its own): their own rows, not the whole statement's.
        QSet<QString> periods;
        for (int row = 2; row <= lastRow; ++row)
            periods.insert(imports::cellText(sheet, row, kChallanColumn));
        m_totals = m_store.deducteeTaxTotals(periods);
        // The serials of a sheet name the deductees as they stood before the import: a deleted addition closes up
        // the serials after it at once, so every row's deductee is found before the first change.
        const std::vector<Target> targets = findTargets(sheet, lastRow);
        for (int row = 2; row <= lastRow; ++row) {
            m_session.beginRow(row);
            importRow(sheet, row, targets[size_t(row - 2)]);
        }
#ifndef NDEBUG
        // The deposits kept per challan are those the statement now holds. Checked where the tests run (reading
        // them again costs a read of every corrected row's submitted row, about what the import itself reads).
        periods.clear();
        for (auto it = m_challans.cbegin(); it != m_challans.cend(); ++it)
            periods.insert(it.key());
        const QHash<QString, Currency> totals = m_store.deducteeTaxTotals(periods);
        for (auto it = m_challans.cbegin(); it != m_challans.cend(); ++it) {
            if (it->facts.deducteeTotal != totals.value(it.key()))
                throw std::runtime_error("the deposits of challan " + it.key().toStdString()
                                         + " differ from those kept during the import");
        }
#endif
    }

private:
    enum class Kind { Other, Add, Modify, Delete };
    struct Target
    {
        Kind kind = Kind::Other;
        QString period;
        qint64 serial = 0; // column B
        qint64 tranRow = 0; // the Tran row of a Modify or Delete
    };

    // Every row's kind, challan and deductee, read from the statement as it is before any row is stored; a row
    // whose challan or deductee the statement does not have refuses the workbook.
    std::vector<Target> findTargets(const workbook::Sheet &sheet, int lastRow)
    {
        constexpr qsizetype kOrphansNamed = 5;
        static const fields::Field serialField { "DDSrNo", "DDSrNo", "DDSrNo", fields::Type::Integer };
        std::vector<Target> targets(size_t(std::max(lastRow - 1, 0)));
        QList<int> orphans;
        QStringList missing; // what each of the first orphans names that the statement does not have
        for (int row = 2; row <= lastRow; ++row) {
            Target &target = targets[size_t(row - 2)];
            const QString kind = imports::cellText(sheet, row, kKindColumn);
            const qint64 serial
                = imports::takeCellAt(sheet, row, kSerialColumn, Take::WholeNumber, serialField).toLongLong();
            target.kind = kind == QLatin1String("Add") ? Kind::Add
                : kind == QLatin1String("Modify")      ? Kind::Modify
                : kind == QLatin1String("Delete")      ? Kind::Delete
                                                       : Kind::Other;
            if (target.kind == Kind::Other)
                continue;
            target.period = imports::cellText(sheet, row, kChallanColumn);
            target.serial = serial;
            if (target.kind != Kind::Add)
                target.tranRow = m_rowIds.find(target.period, serial).value_or(0);
            const bool noChallan = !challanOf(target.period);
            if (!noChallan && (target.kind == Kind::Add || target.tranRow != 0))
                continue;
            orphans.append(row);
            if (missing.size() == kOrphansNamed)
                continue;
            // The values quoted as the cells hold them: "01" or "1 " is no challan "1".
            if (noChallan)
                missing << QStringLiteral("no challan \"%1\" in row %2%3")
                               .arg(target.period)
                               .arg(row)
                               .arg(target.period.isEmpty() ? QStringLiteral(" (column C is empty)") : QString());
            else
                missing << QStringLiteral("no deductee %1 in challan \"%2\" in row %3")
                               .arg(serial)
                               .arg(target.period)
                               .arg(row);
        }
        if (!orphans.isEmpty()) {
            if (orphans.size() > missing.size())
                missing << QStringLiteral("%1 more").arg(orphans.size() - missing.size());
            m_session.refuse(orphans,
                             QStringLiteral("the statement has no challan, or no deductee, of the serials "
                                            "in column C and column B: %1.")
                                 .arg(missing.join(QStringLiteral("; "))));
        }
        return targets;
    }

    void importRow(const workbook::Sheet &sheet, int row, const Target &target)
    {
        if (target.kind == Kind::Other) {
            m_session.skip(row);
            return;
        }
        const bool adding = target.kind == Kind::Add;
        const QString &period = target.period;
        ChallanState *challan = challanOf(period);
        CorrectionRecord values(fields::Table::Deductee);
        m_binding.bind(values, sheet, row);
        checkSection(values, adding);

        DeducteeCheckInput input;
        input.kind = m_kind;
        input.adding = adding;
        input.period = period;
        input.challanSection = challan->section;
        input.today = m_today;
        if (adding) {
            CorrectionRecord addition = additionOf(values, m_kind, input.challanSection);
            check(m_session, m_wordings, m_facts, *challan, addition, input, addition);
            m_edit.add(period, m_edit.nextSerial(period, m_kind.consolidated), addition);
            challan->facts.deducteeTotal += depositInForce(addition);
            m_session.countStored();
            return;
        }
        std::optional<CorrectionRecord> current = m_store.deductee(target.tranRow);
        if (!current) {
            // An added deductee an earlier row of the sheet deleted: deleted it stays.
            if (target.kind == Kind::Delete) {
                m_session.countStored();
                return;
            }
            m_session.refuse(QStringLiteral("the added deductee of serial %1 in challan %2 is deleted by row %3.")
                                 .arg(target.serial)
                                 .arg(period)
                                 .arg(m_removedBy.value(target.tranRow)));
        }
        if (current->mode == CorrectionMode::Deleted) {
            // A deleted deductee stays deleted by a Delete (the same workbook run again); a Modify undeletes it
            // first, as long as the challan's deposit bears its deposit again.
            if (target.kind == Kind::Delete) {
                m_session.countStored();
                return;
            }
            const Currency deletedDeposit = depositInForce(*current);
            m_edit.undelete(target.tranRow);
            current = m_store.deductee(target.tranRow);
            challan->facts.deducteeTotal += depositInForce(*current) - deletedDeposit;
        }
        if (target.kind == Kind::Delete) {
            if (m_edit.remove(target.tranRow, keptOnDelete(*current)) == DeducteeEdit::Removed::Removed)
                m_removedBy.insert(target.tranRow, row);
            challan->facts.deducteeTotal -= depositInForce(*current);
        } else {
            CorrectionRecord correction = correctionOf(values, *current);
            CorrectionRecord shown = *current;
            correction.forEachCorrected(
                [&shown](const QString &key, const QVariant &value) { shown.setCorrected(key, value); });
            // The deductee's serial now: an earlier row may have closed up the serials before it.
            input.ddSrNo = current->submittedText(k("DDSrNo"));
            input.docNo = current->submittedText(k("DocNo"));
            input.prevTaxDeposited = depositInForce(*current);
            check(m_session, m_wordings, m_facts, *challan, shown, input, correction);
            m_edit.modify(*current, correction);
            challan->facts.deducteeTotal += depositInForce(shown) - input.prevTaxDeposited;
        }
        m_session.countStored();
    }

    void checkSection(const CorrectionRecord &values, bool adding)
    {
        if (m_sectionColumn == 0)
            return;
        if (const std::optional<QString> refusal
            = sectionRefusal(values.correctedText(k("Section")), adding, m_sectionColumn, m_sections))
            m_session.refuse(*refusal);
    }

    // The challan of that serial (matched as text); null when the statement has none.
    ChallanState *challanOf(const QString &period)
    {
        auto it = m_challans.find(period);
        if (it == m_challans.end()) {
            const std::optional<CorrectionRecord> challan = m_store.challan(period);
            if (!challan || !challan->hasSubmittedRow)
                return nullptr;
            it = m_challans.insert(
                period,
                ChallanState { challan->submittedText(k("TdsCd")), challanDeposit(*challan),
                               readChallanFacts(m_session.database(), m_kind, period, m_totals.value(period)) });
        }
        return &*it;
    }

    ImportSession &m_session;
    StatementStore &m_store;
    const StatementKind &m_kind;
    DeducteeEdit m_edit;
    imports::RowBinding m_binding; // the layout's fields looked up once for every row of the sheet
    StatementStore::DeducteeRowIds m_rowIds;
    QHash<qint64, int> m_removedBy; // the sheet row that deleted an added deductee, by its Tran row
    Wordings m_wordings;
    CheckFactsReader m_facts;
    QDate m_today; // the day every row is checked on
    QHash<QString, Currency> m_totals; // every challan's deposits per deductee before the import
    QHash<QString, ChallanState> m_challans;
    int m_sectionColumn = 0; // from 2013-14, the layout's section column
    QStringList m_sections; // the section codes the screen's list offers
};

} // namespace

std::optional<QString> sectionRefusal(const QString &section, bool adding, int column, const QStringList &sections)
{
    const QString letters = imports::columnLetters(column);
    if (section.isEmpty())
        return adding ? std::optional(
                   QStringLiteral("column %1 holds no section code, which an added deductee needs.").arg(letters))
                      : std::nullopt;
    if (!sections.contains(section))
        return QStringLiteral("column %1: \"%2\" is not a section code of this statement.").arg(letters, section);
    return std::nullopt;
}

std::span<const CellBinding> workbookLayout(const QString &formNo)
{
    if (formNo == QLatin1String("24Q"))
        return layout24Q;
    if (formNo == QLatin1String("26Q"))
        return layout26Q;
    if (formNo == QLatin1String("27Q"))
        return layout27Q;
    return {};
}

imports::ImportWork workbookImport(const QString &path)
{
    return [path](ImportSession &session) {
        const QString formNo = session.kind().formNo;
        const std::span<const CellBinding> layout = workbookLayout(formNo);
        const std::unique_ptr<workbook::Workbook> book
            = session.openWorkbook(path, { false, true, { QStringLiteral("Welcome") } });
        // A sheet named exactly "Welcome" names the form the workbook was made for.
        for (int i = 0; i < book->sheetCount(); ++i) {
            const workbook::Sheet &sheet = book->sheet(i);
            if (sheet.name() == QLatin1String("Welcome") && sheet.text(3, 7).left(3) != formNo)
                session.refuse(QList<int>(), QStringLiteral("Please Select Valid File Format for ") + formNo);
        }
        const workbook::Sheet &sheet = book->sheet(book->activeSheetIndex());
        const int lastRow = sheet.lastFilledRow(kKindColumn);
        session.setSheet(sheet.name(), lastRow - 1);
        RowImport(session, layout).run(sheet, lastRow);
    };
}

QString importedMessage(const imports::ImportResult &result)
{
    QString text = QString::number(result.storedRows) + QStringLiteral(" - Records has been successfully imported. ");
    if (!result.skippedRows.isEmpty())
        text += QStringLiteral("\r\n") + result.skippedText()
            + QStringLiteral(" Column A of these rows holds none of Add, Modify and Delete.");
    return text;
}

} // namespace amendara::deductee
