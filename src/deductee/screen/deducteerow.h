#pragma once
// What a row of the deductee list carries: the DDSrNo as the row's text and, at numbered positions, the
// submitted values of its Tran row. Which column stands at which position depends on the form, the year and
// the quarter; a position always holds the same column for a statement, whether or not its value can be
// read, so no value ever moves to another's place (DocNo is always at position 16).

#include <QString>
#include <QStringList>
#include <QStringView>

namespace amendara::deductee {

// Position of the row's DocNo.
constexpr int kDocNoPosition = 16;

// Marks of the two positions that show a text looked up by code instead of the column's own value.
inline QString natureTextColumn()
{
    return QStringLiteral("NatureOfRemit:text");
}
inline QString countryTextColumn()
{
    return QStringLiteral("CountryOfRemit:text");
}

// The Tran column at each position, from position 1: element i - 1 is the column of position i. Form 27Q
// from 2013-14 carries the nature and country texts at 22 and 24 (the marks above).
QStringList deducteeRowColumns(const QString &formNo, int year, int quarter);

// The Tran columns of the additional details: a deductee's e-mail, contact number, address and TIN, and the
// two non-resident flags of a collectee.
bool isContactColumn(QStringView column);
bool isNonResidentColumn(QStringView column);

// Headers of the list's columns: the row text, then positions 1 to 20 (24 on Form 27Q from 2013-14). The
// first six are shown; the others carry values only.
QStringList deducteeHeaders(const QString &formNo, int year);

} // namespace amendara::deductee
