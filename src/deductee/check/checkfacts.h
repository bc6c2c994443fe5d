#pragma once
// What the deductee record check reads from the statement database for the row being saved: one small query
// per fact, every value bound.

#include "deducteecheck.h"

#include <memory>

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// The facts every row of one challan shares: its deposits per deductee, its allocatable amount, whether it is a
// nil challan, and the deductor's category. An import that checks many rows of one challan reads them once and
// keeps the deposits up to date with every row it stores.
struct ChallanFacts
{
    Currency deducteeTotal; // the challan's deposits per deductee (balance panel's "Amount paid as Per Deductee")
    std::optional<Currency> allocatable; // none without a Challan row
    bool nilChallan = false;
    std::optional<QString> deductorCategory; // none when Null
};

// The shared facts of challan `period` (its serial as the list shows it) on a statement of `kind`;
// `deducteeTotal`, when given, is taken as the challan's deposits per deductee instead of reading them.
ChallanFacts readChallanFacts(platform::db::Database &db, const StatementKind &kind, const QString &period,
                              std::optional<Currency> deducteeTotal = std::nullopt);

// The facts for the snapshot's selection and boxes (the corrected PAN is read in capitals, as the check
// leaves it). `challan`, when given, holds the facts of the snapshot's challan as the caller keeps them (an
// import that changes many rows of one challan), read from the database otherwise. Throws platform::db::Error
// when the database cannot answer.
DeducteeFacts readCheckFacts(platform::db::Database &db, const DeducteeSnapshot &snapshot,
                             const ChallanFacts *challan = nullptr);

// readCheckFacts for row after row on one connection (an import): each query is prepared once and run again for
// every row.
class CheckFactsReader
{
public:
    explicit CheckFactsReader(platform::db::Database &db);
    ~CheckFactsReader();
    CheckFactsReader(const CheckFactsReader &) = delete;
    CheckFactsReader &operator=(const CheckFactsReader &) = delete;

    DeducteeFacts read(const DeducteeSnapshot &snapshot, const ChallanFacts *challan = nullptr);

private:
    struct Queries;

    platform::db::Database &m_db;
    std::unique_ptr<Queries> m_queries;
};

} // namespace amendara::deductee
