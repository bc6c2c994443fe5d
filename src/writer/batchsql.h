#pragma once
// The SQL that selects the challans and deductee rows of each batch. A challan serial (`Period`) is text; it is
// always compared as the number it holds, so a serial stored as "03" and one stored as "3" name the same
// challan and no challan loses its amounts or deductee rows over leading zeros.

#include "main/correction.h"
#include "writer/correctionwriter.h"

#include <QString>

namespace amendara::writer::sql {

// The canonical serial of a Period column or expression.
inline QString serialOf(const QString &column)
{
    return QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
}

// Serials of the challans added in the correction.
inline QString addedChallanSerials()
{
    return QStringLiteral("SELECT CAST(Period AS INTEGER) FROM RChallan WHERE zEzaMode = %1 AND Period IS NOT NULL")
        .arg(modeSql(CorrectionMode::Added));
}

// Serials of the challans that have deductee corrections.
inline QString correctedDeducteeSerials()
{
    return QStringLiteral("SELECT CAST(Period AS INTEGER) FROM RTran WHERE Period IS NOT NULL");
}

// Condition on the columns of `Challan` (unqualified) that picks the challans of a C2, C3 or C5 batch; for C9
// the condition on `RChallan`.
inline QString challanCondition(BatchType type)
{
    const QString serial = serialOf(QStringLiteral("Period"));
    switch (type) {
    case BatchType::C5:
        return serial + QStringLiteral(" IN (SELECT CAST(Period AS INTEGER) FROM Tran WHERE PartyRef IS NOT NULL)");
    case BatchType::C2:
        return serial + QStringLiteral(" IN (SELECT CAST(Period AS INTEGER) FROM RChallan WHERE zEzaMode = ")
            + modeSql(CorrectionMode::Modified) + QStringLiteral(" AND ") + serial + QStringLiteral(" NOT IN (")
            + correctedDeducteeSerials() + QStringLiteral("))");
    case BatchType::C3:
        return serial + QStringLiteral(" IN (") + correctedDeducteeSerials() + QStringLiteral(") AND ") + serial
            + QStringLiteral(" NOT IN (") + addedChallanSerials() + QLatin1Char(')');
    case BatchType::C9:
        return QStringLiteral("zEzaMode = ") + modeSql(CorrectionMode::Added);
    default:
        return QStringLiteral("0");
    }
}

// Condition on the columns of `Salary` that picks the salary rows of a C4 batch: those added or deleted.
inline QString salaryAddedOrDeleted()
{
    return QStringLiteral("(Mode = %1 OR Mode = %2)")
        .arg(modeSql(CorrectionMode::Added), modeSql(CorrectionMode::Deleted));
}

// The table the challan rows of a batch come from.
inline QString challanTable(BatchType type)
{
    return type == BatchType::C9 ? QStringLiteral("RChallan") : QStringLiteral("Challan");
}

// Serials of the challans of a batch.
inline QString batchSerials(BatchType type)
{
    return QStringLiteral("SELECT CAST(Period AS INTEGER) FROM ") + challanTable(type) + QStringLiteral(" WHERE ")
        + challanCondition(type);
}

} // namespace amendara::writer::sql
