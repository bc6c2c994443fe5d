#pragma once
// The checks of the wizard's challan step, one CHALLAN row at a time: the column checks of single cells
// (serial, section, amounts, numeric codes of limited length, dates) and the row tests (the total, the NIL
// indicator, the correction mode, the last challan of a modified row). A failing check marks its cell, counts
// the error in its category and adds an error row for the error listing; it may also keep the row out of the
// challan table. Nothing here shows anything or touches a database: the duplicate-serial test asks a function.

#include "platform/text.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace amendara::wizard {

// The 25 columns of the challan grid: the sheet's columns A to U, then four that no check writes.
QStringList challanGridHeadings();
constexpr int kChallanSheetColumns = 21;
constexpr int kChallanGridColumns = 25;

// Kinds of error, each with its counter on the screen.
enum class ErrorKind {
    SerialNo,
    Section,
    WrongAmount,
    TdsAmount,
    TotalTds,
    ChequeNo,
    ChallanNo,
    BsrCode,
    Date,
    AmountMismatch,
    NilIndicator,
    Mode,
};
constexpr int kErrorKinds = 12;
using ErrorCounts = std::array<qint64, kErrorKinds>;

// One line of the error listing: "Challan", the row's serial (its cell 0), the column's title, the cell's
// text and the error.
struct ErrorRow
{
    QString sheet;
    QString row;
    QString column;
    QString value;
    QString description;

    QString line() const; // the five fields joined by TAB
    friend bool operator==(const ErrorRow &, const ErrorRow &) = default;
};
// The error listing: its header, an empty line, the error rows, two empty lines (lines without their ends).
QStringList errorListingLines(const QList<ErrorRow> &errors);

// What the checks made of one row.
struct RowVerdict
{
    bool hasError = false; // some error was reported
    bool rejected = false; // the row is stored with its serial only
    QList<int> markedColumns; // cells coloured as wrong
};

// The checks over the rows of one reading. Counters, the running serial and the batch total go on from
// one reading to the next, as the step's do.
class ChallanChecker
{
public:
    struct Statement
    {
        QString formNo; // the wizard's form code: "26", "27", "24" or "27E"
        QString govtDeductorType; // "O" for the deductor kind "Others"
        QDate today;
    };
    // `storedSerial` answers whether a challan row with this Period ("000003") is stored already.
    ChallanChecker(Statement statement, std::function<bool(const QString &period)> storedSerial);

    // The row as the grid holds it: the sheet's 21 cells (fewer are padded) and, for Form 24Q, the section
    // made 92B (deductor kind "O") or 92A.
    QStringList gridRow(const QStringList &sheetCells) const;

    // The row tests in order, with the column checks they call. `cells` is the grid row; a nil challan's
    // cheque, BSR, date and challan-number cells are emptied. The running serial goes up by one first.
    RowVerdict validateRow(QStringList &cells);

    // The column checks, for one cell of `cells` (column `column`); each reports at most one failure.
    void columnChlnSrNo(const QStringList &cells);
    void columnSection(const QStringList &cells);
    void columnAmtOpt(const QStringList &cells, int column);
    void columnAmt(const QStringList &cells, int column);
    void columnAmtMax(const QStringList &cells, int column, int maxLength);
    void columnDate(const QStringList &cells, int column);

    // The verdict of the row in hand (cleared by validateRow).
    const RowVerdict &verdict() const { return m_verdict; }
    void startRow() { m_verdict = RowVerdict(); }

    qint64 readSerial() const { return m_readSerial; }
    void setReadSerial(qint64 serial) { m_readSerial = serial; }
    const ErrorCounts &counts() const { return m_counts; }
    void setCounts(const ErrorCounts &counts) { m_counts = counts; }
    const QList<ErrorRow> &errors() const { return m_errors; }
    QList<ErrorRow> takeErrors();
    // The running total of column 7 (the step never resets it).
    platform::Currency batchTotal() const { return m_batchTotal; }
    void setBatchTotal(platform::Currency total) { m_batchTotal = total; }

    // A challan-number column's longest text: 5 for the deductor kind "O", else 9.
    int challanNoLength() const;

private:
    void fail(const QStringList &cells, int column, ErrorKind kind, const QString &title, const QString &description,
              bool rejects = true);
    void nilError(const QStringList &cells);

    Statement m_statement;
    std::function<bool(const QString &)> m_storedSerial;
    RowVerdict m_verdict;
    qint64 m_readSerial = 0;
    ErrorCounts m_counts {};
    QList<ErrorRow> m_errors;
    platform::Currency m_batchTotal;
};

// The Period of a serial cell: its value, zero-filled to six digits ("000003").
QString challanPeriod(const QString &serialCell);
// The blank test of the amount and code checks: a blank among the characters up to the trimmed length.
bool hasInnerBlank(const QString &text);

} // namespace amendara::wizard
