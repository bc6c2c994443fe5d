/*
 * Parses the form, year and quarter texts once into numbers that the year rules can compare; the
 * settings route goes through the same parsing as explicit codes.
 */
#include "main/statementkind.h"

#include "main/settings.h"
#include "platform/text.h"

namespace amendara {

StatementKind StatementKind::fromCodes(const QString &formNo, QStringView finYearCode, QStringView quarter,
                                       bool newFvuFormat, bool consolidated)
{
    // "202324" and "2023-2024" both give 2023; mid(1) drops the "Q", so "Q3" gives 3.
    return StatementKind { formNo, int(platform::leadingNumber(finYearCode.left(4))),
                           int(platform::leadingNumber(quarter.mid(1))), newFvuFormat, consolidated };
}

StatementKind StatementKind::fromSettings()
{
    return fromCodes(gFormNo, gFinYearCode, gQuarter, gNewFvuFormat, gConsolidatedFile);
}

SalaryScreenLayout StatementKind::salaryLayout() const
{
    // Latest year first, because 2019 would also pass the 2013 test; an unknown year (0) falls
    // through to UpTo2012.
    if (year >= 2018)
        return SalaryScreenLayout::From2018;
    if (year >= 2013)
        return SalaryScreenLayout::From2013;
    return SalaryScreenLayout::UpTo2012;
}

} // namespace amendara
