/*
 * Checks the rows of a challan sheet one at a time and gathers what is wrong with them for the
 * grid and for an error listing. validateRow runs the column checks, which report through fail;
 * fail marks the current verdict, counts the error and adds it to the list that takeErrors hands
 * over. The serial count and the batch total run on from row to row, so a checker takes the rows
 * of one sheet in order, each of them once. Cells are addressed by column number, in the order of
 * challanGridHeadings.
 */
#include "wizard/challanchecks.h"

#include "wizard/wizardtext.h"

#include <cmath>

namespace amendara::wizard {

namespace {

QString cell(const QStringList &cells, int column)
{
    // value() gives an empty string for a column past the end, so a short row reads as blank cells
    // instead of failing.
    return cells.value(column);
}
bool blank(const QString &text)
{
    return platform::vbTrimmed(text).isEmpty();
}
QString upperTrim(const QString &text)
{
    return platform::vbTrim(text).toUpper();
}

// The section codes each form code accepts (compared exactly); made once, not for every row.
const QStringList &sectionsOf(const QString &formNo)
{
    static const QStringList form26 { "94L", "94J", "94I", "94H", "94G", "94F", "4EE",
                                      "94D", "94C", "4BB", "94B", "94A", "194", "193" };
    static const QStringList form27 { "96A", "195", "96B", "96C", "96D", "94E" };
    static const QStringList form27E { "B", "A", "C", "D", "E", "F", "G", "H" };
    // The empty list stands for "no list known", which columnSection takes as a reason not to
    // judge. All the lists are static, so the references returned stay valid.
    static const QStringList none;
    if (formNo == QLatin1String("26"))
        return form26;
    if (formNo == QLatin1String("27"))
        return form27;
    if (formNo == QLatin1String("27E"))
        return form27E;
    return none;
}

QString amountTitle(int column)
{
    switch (column) {
    case 2:
        return QStringLiteral(" TDS (403)");
    case 3:
        return QStringLiteral("  Surcharge (404)");
    case 4:
        return QStringLiteral("  Education Cess (405)");
    case 5:
        return QStringLiteral(" Interest (406)");
    case 6:
        return QStringLiteral(" Others (407)");
    case 14:
        return QStringLiteral("Interest Allocated");
    // Of the columns validateRow passes on, 15 is the one that ends here.
    default:
        return QStringLiteral("Other Amt Allocated");
    }
}

} // namespace

QStringList challanGridHeadings()
{
    // The place of a heading is the column number used throughout the checks: TotalTDS is 7,
    // BankBSR 9, Mode 13, NIL Chln 16 and LastTDS 20. Moving one means changing those numbers too.
    return { "SrNo.",         "Section",     "TDS Amt",   "SurCharge",  "EduCess",   "Interest",  "Others",
             "TotalTDS",      "ChequeNo",    "BankBSR",   "Date",       "ChallanNo", "BookEntry", "Mode",
             "InterestAllot", "OthersAllot", "NIL Chln",  "LastChlnNo", "LastBSR",   "LastDate",  "LastTDS",
             "Error",         "Value",       "Col. name", "Row No." };
}

QString ErrorRow::line() const
{
    return QStringList { sheet, row, column, value, description }.join(u'\t');
}

QStringList errorListingLines(const QList<ErrorRow> &errors)
{
    // The titles follow the order in which ErrorRow::line joins its fields. Without errors the
    // listing still has the titles and three empty lines.
    QStringList lines { QStringLiteral("Sheet Name\tRow No.\tColumn Name\tError Value\tError Description"), QString() };
    for (const ErrorRow &e : errors)
        lines << e.line();
    lines << QString() << QString();
    return lines;
}

QString challanPeriod(const QString &serialCell)
{
    const double v = cellValue(serialCell);
    // Rounds to a whole number and pads it to six digits, so a serial of 7 becomes "000007". Six
    // is the least width, not a limit: 1234567 keeps its seven digits.
    return QStringLiteral("%1").arg(qint64(std::llround(v)), 6, 10, QLatin1Char('0'));
}

bool hasInnerBlank(const QString &text)
{
    // The length comes from the trimmed text but is counted from the start of the untrimmed one,
    // so a blank in front is found as well: " 12" is searched over " 1".
    const qsizetype n = platform::vbTrimmed(text).size();
    return text.left(n).contains(u' ');
}

ChallanChecker::ChallanChecker(Statement statement, std::function<bool(const QString &)> storedSerial)
    : m_statement(std::move(statement))
    , m_storedSerial(std::move(storedSerial))
{
}

int ChallanChecker::challanNoLength() const
{
    return m_statement.govtDeductorType == QLatin1String("O") ? 5 : 9;
}

QList<ErrorRow> ChallanChecker::takeErrors()
{
    QList<ErrorRow> out;
    // The swap leaves the checker's list empty, so a second call does not give the same errors
    // again. The counts and the batch total are not touched.
    out.swap(m_errors);
    return out;
}

QStringList ChallanChecker::gridRow(const QStringList &sheetCells) const
{
    // Cuts off what lies past the sheet's columns, then pads to the grid's width; the padding also
    // makes sure that row[1] exists below.
    QStringList row = sheetCells.mid(0, kChallanSheetColumns);
    while (row.size() < kChallanGridColumns)
        row << QString();
    // Form 24 has its section set from the deductor type, over whatever the sheet held. sectionsOf
    // has no list for "24", so the value is not judged later.
    if (m_statement.formNo == QLatin1String("24"))
        row[1] = m_statement.govtDeductorType == QLatin1String("O") ? QStringLiteral("92B") : QStringLiteral("92A");
    return row;
}

void ChallanChecker::fail(const QStringList &cells, int column, ErrorKind kind, const QString &title,
                          const QString &description, bool rejects)
{
    // With `rejects` false the row is marked as faulty but `rejected` is left as it was, so an
    // earlier rejection stands.
    m_verdict.hasError = true;
    if (rejects)
        m_verdict.rejected = true;
    // A column can fail more than once in a row; it is marked a single time, while every error is
    // counted and listed.
    if (!m_verdict.markedColumns.contains(column))
        m_verdict.markedColumns << column;
    ++m_counts[size_t(kind)];
    m_errors << ErrorRow { QStringLiteral("Challan"), cell(cells, 0), title, cell(cells, column), description };
}

void ChallanChecker::columnChlnSrNo(const QStringList &cells)
{
    const QString text = cell(cells, 0);
    const QString title = QStringLiteral("Serial No. (401)");
    const std::optional<double> v = cellNumber(text);
    // The serial must equal the number of rows read so far, so the third row has to say 3. Testing
    // `v` first keeps the later parts from reading an empty optional. The return keeps a wrong
    // serial from being looked up as a duplicate too.
    if (!v || *v <= 0 || *v != double(m_readSerial)) {
        fail(cells, 0, ErrorKind::SerialNo, title, QStringLiteral("Wrong Challan Serial No. "));
        return;
    }
    // The lookup is optional: a checker made without the function skips the test for duplicates.
    if (m_storedSerial && m_storedSerial(challanPeriod(text)))
        fail(cells, 0, ErrorKind::SerialNo, title, QStringLiteral("Duplicate Challan Serial No. "));
}

void ChallanChecker::columnSection(const QStringList &cells)
{
    const QStringList &accepted = sectionsOf(m_statement.formNo);
    if (accepted.isEmpty())
        return; // a form code without a list is not judged
    if (!accepted.contains(cell(cells, 1)))
        fail(cells, 1, ErrorKind::Section, QStringLiteral("Section Code"), QStringLiteral("Invalid Section"));
}

void ChallanChecker::columnAmtOpt(const QStringList &cells, int column)
{
    const QString text = cell(cells, column);
    const std::optional<double> v = cellNumber(text);
    // An amount past what an amount holds is wrong, not stored as 0.
    if (hasInnerBlank(text) || !v || !cellAmountOf(text) || *v < 0 || *v != std::floor(*v)) // no paise
        fail(cells, column, ErrorKind::WrongAmount, amountTitle(column), QStringLiteral("Wrong Amt"));
}

void ChallanChecker::columnAmt(const QStringList &cells, int column)
{
    const QString text = cell(cells, column);
    const QString title
        = column == 7 ? QStringLiteral("Total Tax Deposited (408)") : QStringLiteral("Last Total of Deposit Amount");
    const ErrorKind kind = column == 2 ? ErrorKind::TdsAmount : ErrorKind::TotalTds;
    const std::optional<double> v = cellNumber(text);
    // The deposit in column 7 may be 0, as a NIL challan has none; the last deposit in column 20
    // must be above 0.
    if (hasInnerBlank(text) || !v || !cellAmountOf(text) || (column == 7 ? *v < 0 : *v <= 0))
        fail(cells, column, kind, title, QStringLiteral("Wrong Amt"));
}

void ChallanChecker::columnAmtMax(const QStringList &cells, int column, int maxLength)
{
    QString title;
    QString description;
    switch (column) {
    case 8:
        title = QStringLiteral("Cheque No / DD No.   (409)");
        description = QStringLiteral("Wrong ChqNo. / DD No.");
        break;
    case 9:
        title = QStringLiteral("BSR Code (410)");
        description = QStringLiteral("Wrong BSR Code");
        break;
    case 11:
        title = QStringLiteral("Transfer Voucher/ Challan Serial No. (412)");
        description = QStringLiteral("Wrong Chln/TransferNo");
        break;
    case 17:
        title = QStringLiteral("Last Bank Challan No. / Transfer Voucher No. ");
        description = QStringLiteral("Wrong Last Chln/TransferNo");
        break;
    case 18:
        title = QStringLiteral("Last BSR Code");
        description = QStringLiteral("Wrong Last BSR Code");
        break;
    default:
        break;
    }
    const ErrorKind kind = column == 8 ? ErrorKind::ChequeNo : column == 9 ? ErrorKind::BsrCode : ErrorKind::ChallanNo;
    const QString text = cell(cells, column);
    const std::optional<double> v = cellNumber(text);
    // The limit is on characters, not on value: "0001234" fills all seven places of a BSR code. A
    // blank cell is no number, so callers skip this check where a column may be empty.
    if (hasInnerBlank(text) || !v || *v < 0 || platform::vbTrimmed(text).size() > maxLength)
        fail(cells, column, kind, title, description);
}

void ChallanChecker::columnDate(const QStringList &cells, int column)
{
    const QString title = column == 10 ? QStringLiteral("Date on Which Tax Deposited (411)")
        : column == 19                 ? QStringLiteral("Last Date of 'Bank Challan No./Tfr Voucher No.'")
                                       : QString();
    const QString invalid = column == 10 || column == 19 ? QStringLiteral("Invalid Date") : QString();
    const QString text = cell(cells, column);
    // A blank date takes the default of `rejects`, unlike a date of the wrong shape further down,
    // which passes false.
    if (blank(text)) {
        fail(cells, column, ErrorKind::Date, title, invalid);
        return;
    }
    // The shape: two-digit day, "/", two-digit month, "/", four-digit year of a real date. A wrong shape is
    // reported but does not keep the row out.
    const QDate date = platform::parseDayFirst(text);
    // Each part's value is the number it starts with ("5/" is 5).
    const auto part = [&text](qsizetype from, qsizetype size) { return platform::vbVal(text.mid(from, size)); };
    // "05/04/2007" gives day 5, month 4, a slash at position 2 and year 2007, and passes.
    // "5/4/2007" fails, since positions 3 and 4 hold "/2", which is no number. Comparing the years
    // makes sure the parser read the same four digits.
    const bool shapeOk = part(0, 2) <= 31 && part(3, 2) <= 12 && isNumeric(text.mid(3, 2))
        && text.mid(2, 1) == QLatin1String("/") && isNumeric(text.mid(6, 4)) && date.isValid()
        && date.year() == part(6, 4);
    if (!shapeOk) {
        fail(cells, column, ErrorKind::Date, title, invalid, false);
        return;
    }
    // A deposit dated today passes; only later days are refused.
    if (date > m_statement.today)
        fail(cells, column, ErrorKind::Date, title, QStringLiteral("Future Date"));
}

void ChallanChecker::nilError(const QStringList &cells)
{
    fail(cells, 16, ErrorKind::NilIndicator, QStringLiteral("NIL Challan Indicator"),
         QStringLiteral("Wrong NIL Indicator"));
}

// Changes the caller's row: it is padded to the grid's width, and a NIL challan loses its bank
// details. The order of the checks is the order of the errors in the listing.
RowVerdict ChallanChecker::validateRow(QStringList &cells)
{
    while (cells.size() < kChallanGridColumns)
        cells << QString();
    // Counted before the serial is checked, and for faulty rows too, so one bad row does not put
    // the numbers of the later ones out of step.
    ++m_readSerial;
    m_verdict = RowVerdict();
    columnChlnSrNo(cells);
    columnSection(cells);
    // The parts of the deposit may be left blank and are judged only when filled; the total in
    // column 7 is required.
    for (int c = 2; c <= 6; ++c) {
        if (!blank(cells.at(c)))
            columnAmtOpt(cells, c);
    }
    columnAmt(cells, 7);
    const auto v = [&cells](int c) { return cellValue(cells.at(c)); };
    // The total, in double precision and in this order, must be the deposit.
    if (v(2) + v(3) + v(4) + v(5) + v(6) != v(7))
        fail(cells, 7, ErrorKind::AmountMismatch, QStringLiteral("Total Tax Deposited as per Challan"),
             QStringLiteral("Total Amt Mismatch"), false);
    // Blanks around the letter and its case do not matter, so " y" marks a NIL challan too.
    // Anything else counts as an ordinary one.
    const bool nil = upperTrim(cells.at(16)) == QLatin1String("Y");
    if (!nil) {
        if (!blank(cells.at(8)))
            columnAmtMax(cells, 8, 15);
        columnAmtMax(cells, 9, 7);
        columnDate(cells, 10);
        if (!blank(cells.at(11)))
            columnAmtMax(cells, 11, challanNoLength());
        // The indicator and the deposit must agree in both directions: an ordinary challan of 0
        // fails here, a NIL challan above 0 in the other branch.
        if (v(7) == 0)
            nilError(cells);
    } else {
        if (v(7) > 0)
            nilError(cells);
        // A NIL challan has no cheque, bank code, date or challan number, so these cells are
        // emptied without being checked.
        for (int c = 8; c <= 11; ++c)
            cells[c].clear();
    }
    for (int c : { 14, 15 }) {
        if (!blank(cells.at(c)))
            columnAmtOpt(cells, c);
    }
    const QString mode = upperTrim(cells.at(13));
    if (!mode.isEmpty() && mode != QLatin1String("A") && mode != QLatin1String("U"))
        fail(cells, 13, ErrorKind::Mode, QStringLiteral("Correction Mode"), QStringLiteral("Wrong Correction Mode"));
    // A correction of mode U has to name the challan as it stood before, so its last number, BSR
    // code, date and deposit are all required here, blank or not. NIL challans are exempt.
    if (mode == QLatin1String("U") && !nil) {
        columnAmtMax(cells, 18, 7);
        columnDate(cells, 19);
        columnAmtMax(cells, 17, challanNoLength());
        columnAmt(cells, 20);
    }
    // The deposit is added whatever the verdict, so the total covers rejected rows as well.
    m_batchTotal += cellAmount(cells.at(7));
    return m_verdict;
}

} // namespace amendara::wizard
