/*
 * Feeds the record list of the salary screen from a list of rows held in memory. The screen hands
 * over a complete new list through setRows(), and the view then asks data() cell by cell for text,
 * colour and weight. The mark of a row alone decides the last two, both through markColour(), so
 * they cannot disagree. rowOf() leads from a record number back to a row, which is how a selection
 * is found again after a refill.
 */
#include "salarylist.h"

#include <QColor>
#include <QFont>

namespace amendara::salary {

namespace {

// A null amount gives an empty cell, while a stored zero still goes through Currency and is shown
// as an amount.
QString storedAmount(const QVariant &value)
{
    return value.isNull() ? QString() : platform::Currency::fromRaw(value.toLongLong()).shortest();
}

// Colour and weight of a mark: added magenta, modified blue, deleted red, the empty text black; any other
// mark keeps the list's own colour.
std::optional<QColor> markColour(const QVariant &mode)
{
    // Null and the empty text differ here: null returns no colour, the empty text returns black
    // further down.
    if (mode.isNull())
        return std::nullopt;
    const QString letter = mode.toString();
    if (letter == QLatin1String("A"))
        return QColor(255, 0, 255);
    if (letter == QLatin1String("M"))
        return QColor(0, 0, 255);
    if (letter == QLatin1String("D"))
        return QColor(255, 0, 0);
    if (letter.isEmpty())
        return QColor(0, 0, 0);
    return std::nullopt;
}

} // namespace

void SalaryListModel::setRows(QList<ListRow> rows)
{
    // The reset makes attached views drop their selection and current row, so a caller that wants
    // to keep them must note the record number first.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SalaryListModel::rowOf(qint64 salRecNo) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).salRecNo == salRecNo)
            return i;
    }
    return -1;
}

int SalaryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SalaryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant SalaryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ListRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return QString::number(row.salRecNo);
        case 1:
            return row.empPan;
        case 2:
            return row.empName;
        case 3:
            return storedAmount(row.totTaxIncome);
        case 4:
            return storedAmount(row.incomeTax);
        default:
            return QVariant();
        }
    case Qt::ForegroundRole:
        if (const std::optional<QColor> colour = markColour(row.mode))
            return *colour;
        return QVariant();
    case Qt::FontRole: {
        const std::optional<QColor> colour = markColour(row.mode);
        // Black stands for the empty mark, which is coloured but not bold.
        if (!colour || *colour == QColor(0, 0, 0))
            return QVariant();
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return QVariant();
    }
}

QVariant SalaryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *const captions[] = { "Sr. No.", "PAN", "Employee Name", "Taxable income", "Tax" };
    return section >= 0 && section < 5 ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace amendara::salary
