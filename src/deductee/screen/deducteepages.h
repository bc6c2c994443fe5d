#pragma once
// Pages of the deductee list: a challan of more rows than a page holds is shown one page at a time. The
// pages are counted in list positions (1 = the challan's first row in list order) and recorded in RangeDD,
// from which the page selector reads the range of the page chosen.

#include <QVector>
#include <optional>

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// Rows of one page: 200000. Tests lower it to list small fixtures in pages.
int pageSize();
void setPageSize(int rows); // a value below 1 restores 200000

struct PageRange
{
    int srlNo = 0; // page number, from 1
    qint64 first = 0; // position of the page's first row
    qint64 last = 0; // position of its last row
    friend bool operator==(const PageRange &, const PageRange &) = default;
};

// The pages of a challan of `rows` rows: none when the rows fit one page; else page k holds the positions
// (k - 1) * size + 1 to k * size, the last page ending at `rows`.
QVector<PageRange> pageRanges(qint64 rows, int size);

// Replaces the rows of RangeDD (created when missing) by `pages`, in one transaction.
void writeRangeDD(platform::db::Database &db, const QVector<PageRange> &pages);
// The page numbered `srlNo` in RangeDD; none when the table has no such row.
std::optional<PageRange> readRangeDD(platform::db::Database &db, int srlNo);

} // namespace amendara::deductee
