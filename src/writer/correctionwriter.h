#pragma once
// The correction statement writer: decides the batches a correction file needs, and writes the file header,
// the batch headers and the challan, deductee and salary records of every batch from the submitted and
// revised tables of the statement database. It knows nothing of windows: the statement settings come in as a
// StatementContext, the lines go out through a sink, and a failure is thrown as WriteError.

#include "main/statementkind.h"
#include "platform/db/database.h"
#include "platform/text.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace amendara::writer {

using platform::Currency;

struct ChallanRow;
struct NetChange;
struct DeducteeCursor;
struct DeducteeSource;
class RowReader;
class RecordBuilder;
class RecordList;

// The statement settings the writer reads, taken once per build.
struct StatementContext
{
    QString formNo; // "24Q", "26Q", "27Q", "27EQ"
    QString quarter; // "Q1".."Q4"
    QString finYearCode; // "202324"
    QString assessYearCode; // "202425"
    QString paramYear; // "2023-2024"
    QString prnNo;
    QString prevPrnNo;
    QString fhField15;
    QDate fileCreationDate;
    bool cancelStatement = false;

    // Form, start year (2023 for "202324") and quarter number, 0 where there is none.
    StatementKind kind() const { return StatementKind::fromCodes(formNo, finYearCode, quarter); }
    int year() const { return kind().year; }
    int quarterNumber() const { return kind().quarter; }
    // Statements up to 2009-10 are corrected in the older record layout: shorter records, without the fields
    // of later years, and a few rules of their own.
    bool olderLayout() const { return kind().olderScreens(); }
};

enum class BatchType { Y, C1, C5, C2, C3, C4, C9 };
QString batchTypeName(BatchType type);

// The batches one file holds, in the order they are written. The same plan gives the file header's batch
// count and drives the writing, so the two cannot disagree.
struct BatchPlan
{
    QList<BatchType> batches;
    bool c5ChallanPart = false; // the C5 batch has deductee PAN updates
    bool c5SalaryPart = false; // the C5 batch has employee PAN updates
    int count() const { return int(batches.size()); }
};
BatchPlan planBatches(platform::db::Database &db, const StatementContext &ctx);

// The deductor row in force: the revised row when the deductor was corrected (never for a cancellation, whose
// header comes from the row as submitted), else the submitted one. Column names are lower case.
struct DeductorRow
{
    bool corrected = false; // taken from RParameter
    QHash<QString, QString> values;
    QString value(const char *column) const; // the empty text for a Null or missing column
};
DeductorRow readDeductorRow(platform::db::Database &db, bool cancellation);

// Counts and amounts for the Form 27A summary, gathered while the records are written.
struct Form27ASummary
{
    Currency chlnAmtC2, grossAmtC3, tdsAmtC3, chlnAmtC3, grossAmtC9, tdsAmtC9, chlnAmtC9;
    qint32 noPersonC3 = 0, noPersonC5 = 0, noPersonC4 = 0, noPersonC9 = 0;
};

// A build that cannot be completed; `what()` is the message for the user.
class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// Where every finished line goes (without its line break). The view is valid only during the call.
using LineSink = std::function<void(QStringView line)>;

// The program's version as the file header's preparing-utility field carries it.
QString preparingUtility();

class CorrectionWriter
{
public:
    CorrectionWriter(platform::db::Database &db, const StatementContext &ctx, const DeductorRow &deductor,
                     LineSink sink);
    ~CorrectionWriter();

    // Writes the file header and every batch of the plan. Throws WriteError or platform::db::Error.
    void write(const BatchPlan &plan);

    const Form27ASummary &summary() const { return m_summary; }
    bool csiRequired() const { return m_csiRequired; }
    bool challanUpdated() const { return m_challanUpdated; }
    Currency batchChallanTotal() const { return m_batchChallanTotal; }
    qint64 linesWritten() const { return m_lineNo; }

    // The challan layout of earlier statements. Nothing in the program writes it any more; it is kept with
    // the writer so that the layout stays documented in code. Writes the CD records of the challans of `type`
    // (and their deductee records) in that layout.
    void writeChallanDetailsOld(BatchType type);

private:
    void putLine(QStringView line);
    void writeFileHeader(int batchCount);
    void writeBatchHeader(BatchType type, int challanCount, bool c5SalaryPart);
    Currency challanTotal(BatchType type);
    QList<ChallanRow> readChallans(BatchType type);
    QHash<qint64, ChallanRow> readRevisedChallans();
    void writeChallanBatch(BatchType type);
    void writeChallans(BatchType type, const QList<ChallanRow> &challans, bool oldLayout);
    QString challanDate(BatchType type, const ChallanRow &challan, const ChallanRow *revised) const;
    QString challanDateOld(BatchType type, const ChallanRow &challan, const ChallanRow *revised) const;
    void writeChallanRecordOld(BatchType type, const ChallanRow &challan, const ChallanRow *revised, qint64 lineNo,
                               qint64 deducteeCount, const NetChange &net);
    void writeChallanRecord(BatchType type, const ChallanRow &challan, const ChallanRow *revised, qint64 lineNo,
                            qint64 deducteeCount, const NetChange &net);
    std::unique_ptr<DeducteeSource> openDeductees(BatchType type);
    std::unique_ptr<DeducteeCursor> prepareDeductees(const DeducteeSource &source, int periodCount);
    DeducteeCursor *deducteesOf(DeducteeSource &source, qint64 serial);
    void writeDeductees(DeducteeSource &source, BatchType type, const ChallanRow &challan, RecordList &lines,
                        NetChange &net);
    void deducteeRecord(RecordBuilder &r, BatchType type, qint64 serial, const RowReader &row, const RowReader &sub,
                        bool reportedIn26A, bool &flag115BAC);
    void writeSalaryDetails();
    void writeSalaryPanUpdates();
    bool salaryTableExists();

    platform::db::Database &m_db;
    StatementContext m_ctx;
    DeductorRow m_deductor;
    LineSink m_sink;
    int m_year = 0;
    int m_quarter = 0; // 1..4, 0 when unknown
    bool m_older = false; // the older record layout
    QString m_deductorStatus; // category of the deductor row in force

    qint64 m_lineNo = 0;
    int m_batchNo = 0;
    QString m_challanDate; // challan date text of the last CD record
    bool m_csiRequired = false;
    bool m_challanUpdated = false;
    Currency m_batchChallanTotal;
    Form27ASummary m_summary;
    int m_salaryTable = -1; // unknown / 0 absent / 1 present
};

} // namespace amendara::writer
