// Fuzz target: any bytes as a consolidated statement file. The header check and every record mapping must
// either take a line or refuse it with BadInput; anything else (a crash, undefined behaviour, another
// exception) is a finding.

#include "main/loaderidentity.h"
#include "main/loaderrecords.h"

#include <cstddef>
#include <cstdint>

using namespace amendara::loader;

namespace {

// The statement the records are read for, chosen by the first byte so every form, year and quarter is reached.
StatementKind kindFrom(uint8_t b)
{
    static const char *const forms[] = { "24Q", "26Q", "27Q", "27EQ" };
    static const int years[] = { 2009, 2012, 2013, 2015, 2016, 2017, 2018, 2019, 2020, 2023 };
    return StatementKind { QString::fromLatin1(forms[b & 3]), years[(b >> 2) % 10], 1 + ((b >> 5) & 3), (b & 0x80) != 0,
                           true };
}

template<typename F> void refusedOrTaken(F f)
{
    try {
        f();
    } catch (const BadInput &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const StatementKind kind = kindFrom(data[0]);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() >= 2)
        refusedOrTaken([&] { checkHeaderLines(lines.at(0), lines.at(1)); });

    Record record;
    ChallanRow challan;
    TranRow deductee;
    SalaryRow salary;
    ParameterRow parameter;
    clearRow(salary);
    for (const QString &line : lines) {
        record.assign(line);
        const QStringView type = record.fieldOrEmpty(2);
        refusedOrTaken([&] {
            if (type == u"CD")
                mapChallan(record, kind, challan);
            else if (type == u"DD")
                mapDeductee(record, kind, deductee);
            else if (type == u"SD")
                mapSalaryDetail(record, kind, salary);
            else if (type == u"S16")
                applySection16(record, salary);
            else if (type == u"C6A")
                applyChapterVIA(record, kind, salary);
            else if (type == u"BH")
                mapBatchHeader(record, kind, parameter);
            else if (type == u"FH")
                fileHeaderBatchCount(record);
        });
        // The conversions on their own, for every field of every line.
        for (int i = 1; i <= record.count() && i <= 8; ++i) {
            const QStringView f = record.fieldOrEmpty(i);
            refusedOrTaken([&] { readAmount(f); });
            refusedOrTaken([&] { readWhole32(f); });
            refusedOrTaken([&] { convertAmount(f); });
            refusedOrTaken([&] { convertWhole32(f); });
            refusedOrTaken([&] { convertDate(f, i % 2 == 0); });
            refusedOrTaken([&] { canonicalSerial(f); });
        }
    }
    return 0;
}
