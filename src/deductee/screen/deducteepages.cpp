/*
 * Splits a long deductee list into numbered ranges of positions, stores them in RangeDD and reads
 * one back when a page is chosen. The page size is shared by the whole process. The screen divides
 * a stored first position by it to find the page's start, so changing the size between writing and
 * reading makes a stored range unusable.
 */
#include "deducteepages.h"

#include "main/statementdb.h"
#include "platform/db/database.h"
#include "platform/text.h"

namespace amendara::deductee {

namespace {
constexpr int kDefaultPageSize = 200000;
int gPageSize = kDefaultPageSize;
} // namespace

int pageSize()
{
    return gPageSize;
}

void setPageSize(int rows)
{
    gPageSize = rows < 1 ? kDefaultPageSize : rows;
}

QVector<PageRange> pageRanges(qint64 rows, int size)
{
    QVector<PageRange> pages;
    if (size < 1 || rows <= size)
        return pages;
    // Rounds up for a partly filled last page: 450 rows at size 200 give 2 + 1 pages, 1-200,
    // 201-400 and 401-450, while 400 rows give exactly 2.
    const qint64 count = rows / size + (rows % size != 0 ? 1 : 0);
    for (qint64 k = 1; k <= count; ++k) {
        const qint64 first = (k - 1) * size + 1;
        pages.append({ int(k), first, qMin(k * size, rows) });
    }
    return pages;
}

// RangeDD keeps its positions in currency columns, as ten-thousandths.
void writeRangeDD(platform::db::Database &db, const QVector<PageRange> &pages)
{
    CreateRangeDD(db);
    platform::db::Transaction transaction(db);
    // Old ranges go in the same transaction that adds the new ones, so pages of two challans are
    // not mixed.
    db.exec(QStringLiteral("DELETE FROM RangeDD"));
    platform::db::Statement insert
        = db.prepare(QStringLiteral("INSERT INTO RangeDD (SrlNo, frmLng, toLng) VALUES (?, ?, ?)"));
    for (const PageRange &page : pages)
        insert.run(page.srlNo, platform::Currency::fromUnits(page.first), platform::Currency::fromUnits(page.last));
    transaction.commit();
}

std::optional<PageRange> readRangeDD(platform::db::Database &db, int srlNo)
{
    platform::db::Statement st
        = db.prepare(QStringLiteral("SELECT frmLng, toLng FROM RangeDD WHERE SrlNo = ? ORDER BY rowid"));
    st.bind(1, srlNo);
    if (!st.next())
        return std::nullopt;
    // Integer division takes the scale off again and returns the position that was passed to
    // fromUnits().
    const auto whole = [](platform::Currency value) { return value.raw() / platform::Currency::Scale; };
    return PageRange { srlNo, whole(st.currency(0)), whole(st.currency(1)) };
}

} // namespace amendara::deductee
