#pragma once
// Row values the challan and deductee record writers share.

#include "platform/db/database.h"
#include "platform/text.h"
#include "writer/correctionwriter.h"
#include "writer/rowreader.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace amendara::writer {

// One challan row (of Challan or RChallan); an absent value is kept apart from an empty one, since the
// corrected row's value wins only where it has one.
struct ChallanRow
{
    QString period; // as stored
    qint64 serial = 0; // the number it holds
    std::optional<QString> nilChln, paidBy, challan, tVoucher, bsrCode, tdsCd, chqNo, minorHead;
    std::optional<QDate> chlnDt;
    std::optional<Currency> tdsAmt, tdsSur, eduCess, tdsInt, tdsOth, fees, intAllot, othsAllot;

    // Tax, surcharge, cess, interest, others and fee, an absent value counting 0.
    Currency depositTotal() const;
};
ChallanRow readChallanRow(const RowReader &r);

// The net change that the deductee corrections of one challan make to its deductees' amounts.
struct NetChange
{
    Currency taxAllot, grossAmt, surAmt, eduCess;
};

// The deductee rows of one challan, in deductee serial order, each with its submitted row.
struct DeducteeCursor
{
    DeducteeCursor(platform::db::Statement statement, int rowStart, int rowCount, int subStart, int subCount,
                   int subRowIdColumn, int updModeColumn);
    // Runs the query again for a challan stored under `periods`.
    void start(const QStringList &periods);
    bool next();

    platform::db::Statement st;
    RowReader row; // the corrected row (C3, C9) or the submitted row itself (C5)
    RowReader sub; // the submitted row
    int subRowIdColumn; // -1, or the column that is Null when the row has no submitted row
    int updModeColumn; // -1, or the first of the columns the Form 26A mark is read from (see DeducteeSource)
    int periodCount = 1;
    bool valid = false;
    qint64 rowId = 0;
};

// The deductee rows of a batch, read challan by challan.
struct DeducteeSource
{
    BatchType type = BatchType::C3;
    QString submitted = QStringLiteral("Tran"); // where the submitted rows of corrections are read
    QHash<qint64, QStringList> periods; // challan serial -> the texts it is stored as
    std::unique_ptr<DeducteeCursor> single; // for serials stored in one form (the usual case)
    std::unique_ptr<DeducteeCursor> multi;
    // C3: the deductee serials of the submitted rows reported in Form 26A, by the challan text they are stored
    // under. Read once: a look-up in the database for each corrected row would cost more than its record.
    QHash<qint64, QStringList> reported26A;

    // Whether a submitted row of the cursor's deductee serial, under the corrected row's or its submitted row's
    // challan text, was reported in Form 26A.
    bool reportedIn26A(const DeducteeCursor &cursor) const;
};

} // namespace amendara::writer
