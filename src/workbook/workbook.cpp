#include "workbook.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace workbook {

namespace {

const Cell &emptyCell()
{
    static const Cell empty;
    return empty;
}

// A number as a spreadsheet's general format writes it, with 15 significant digits at most and never an
// exponent; the same on every machine.
QString numberText(double x)
{
    if (!std::isfinite(x))
        return QString();
    if (x == std::floor(x) && std::fabs(x) < 9007199254740992.0)
        return QString::number(qint64(x));
    QString s = QString::number(x, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // Too small or too large for plain digits in 'g': write the rounded value out in full.
        const double rounded = s.toDouble();
        const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
        s = QString::number(rounded, 'f', std::clamp(14 - exponent, 0, 30));
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    return s;
}

} // namespace

QString Cell::valueAsText() const
{
    switch (kind) {
    case CellKind::Empty:
    case CellKind::UnsavedFormula:
        return QString();
    case CellKind::Text:
    case CellKind::Error:
        return text;
    case CellKind::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Date:
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : numberText(number);
    case CellKind::Number: {
        if (holdsNoNumber())
            return asWritten();
        QString s = numberText(number);
        if (zeroPaddedWidth > 0 && number >= 0 && !s.contains(QLatin1Char('.')) && s.size() < zeroPaddedWidth)
            s = QString(zeroPaddedWidth - s.size(), QLatin1Char('0')) + s;
        return s;
    }
    }
    return QString();
}

QString Cell::asWritten() const
{
    if (kind != CellKind::Number)
        return valueAsText();
    if (!text.isEmpty())
        return text;
    if (std::isnan(number))
        return QStringLiteral("NAN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The shortest digits that read back as the same number, plain or with an exponent, whichever is shorter,
    // as a spreadsheet file writes them.
    char digits[32];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    return QString::fromLatin1(digits, written.ptr - digits).toUpper();
}

QString Cell::identifierText(int digits) const
{
    QString s = valueAsText();
    if (kind == CellKind::Number && !holdsNoNumber() && number >= 0 && !s.contains(QLatin1Char('.'))
        && s.size() < digits)
        s = QString(digits - s.size(), QLatin1Char('0')) + s;
    return s;
}

double Cell::numericValue() const
{
    return (kind == CellKind::Number || kind == CellKind::Date) ? number : 0.0;
}

const Cell &Sheet::cell(int row, int column) const
{
    if (row < 1 || column < 1 || row > int(m_rows.size()))
        return emptyCell();
    const Row &r = m_rows[size_t(row - 1)];
    if (!r.ordered) {
        // Not yet put in order: the last value set for the cell counts.
        for (auto it = r.cells.rbegin(); it != r.cells.rend(); ++it)
            if (it->column == column)
                return it->cell;
        return emptyCell();
    }
    const auto it
        = std::lower_bound(r.cells.begin(), r.cells.end(), column, [](const Entry &e, int c) { return e.column < c; });
    return it != r.cells.end() && it->column == column ? it->cell : emptyCell();
}

std::span<const Sheet::Entry> Sheet::rowCells(int row) const
{
    if (row < 1 || row > int(m_rows.size()))
        return {};
    return m_rows[size_t(row - 1)].cells;
}

QStringList Sheet::headers() const
{
    QStringList out;
    for (int c = 1; c <= m_columnCount; ++c)
        out << text(1, c);
    return out;
}

int Sheet::lastFilledRow(int column) const
{
    int row = 1;
    while (row < m_rowCount && !cell(row + 1, column).isEmpty())
        ++row;
    return row;
}

double Sheet::columnSum(int column, int firstRow, int lastRow) const
{
    double sum = 0;
    for (int r = std::max(firstRow, 1); r <= std::min(lastRow, m_rowCount); ++r)
        sum += cell(r, column).numericValue();
    return sum;
}

void Sheet::charge(qint64 bytes)
{
    if (m_budget)
        m_budget->charge(bytes);
}

void Sheet::set(int row, int column, Cell cell)
{
    if (row < 1 || column < 1)
        return;
    if (cell.kind == CellKind::Empty)
        return;
    if (int(m_rows.size()) < row) {
        const size_t before = m_rows.capacity();
        if (m_rows.capacity() < size_t(row))
            m_rows.reserve(std::max(size_t(row), before + before / 2));
        charge(qint64(m_rows.capacity() - before) * qint64(sizeof(Row)));
        m_rows.resize(size_t(row));
    }
    // A text made for this cell takes room of its own; one shared with other cells (a shared string) was
    // counted once where it is held.
    if (cell.text.isDetached())
        charge(textBytes(cell.text));
    Row &r = m_rows[size_t(row - 1)];
    if (r.ordered && !r.cells.empty() && r.cells.back().column == column) {
        r.cells.back().cell = std::move(cell);
    } else {
        if (r.ordered && !r.cells.empty() && r.cells.back().column > column)
            r.ordered = false;
        const size_t before = r.cells.capacity();
        r.cells.push_back(Entry { column, std::move(cell) });
        charge(qint64(r.cells.capacity() - before) * qint64(sizeof(Entry)));
    }
    m_rowCount = std::max(m_rowCount, row);
    m_columnCount = std::max(m_columnCount, column);
}

void Sheet::finish()
{
    for (Row &r : m_rows) {
        if (r.ordered)
            continue;
        // In column order, the last value set for a column kept.
        std::stable_sort(r.cells.begin(), r.cells.end(),
                         [](const Entry &a, const Entry &b) { return a.column < b.column; });
        std::vector<Entry> kept;
        kept.reserve(r.cells.size());
        for (Entry &e : r.cells) {
            if (!kept.empty() && kept.back().column == e.column)
                kept.back() = std::move(e);
            else
                kept.push_back(std::move(e));
        }
        r.cells = std::move(kept);
        r.ordered = true;
    }
}

bool SheetSelection::takes(const QString &name, bool isActive) const
{
    if (all || (active && isActive))
        return true;
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto &s : m_sheets)
        names << s->name();
    return names;
}

const Sheet *Workbook::sheet(const QString &name) const
{
    for (const auto &s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

Sheet &Workbook::addSheet(const QString &name)
{
    m_sheets.push_back(std::make_unique<Sheet>(name, m_budget.get()));
    return *m_sheets.back();
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error, const Limits &limits,
                                         const SheetSelection &selection)
{
    auto fail = [&](const QString &message) -> std::unique_ptr<Workbook> {
        if (error)
            *error = message;
        return nullptr;
    };
    const QString shown = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The workbook %1 cannot be opened: %2").arg(shown, file.errorString()));
    if (file.size() > limits.maxFileBytes)
        return fail(QStringLiteral("The workbook %1 is too large to be read.").arg(shown));
    const QByteArray magic = file.read(8);
    file.close();
    try {
        std::unique_ptr<Workbook> book;
        if (magic.startsWith("PK\x03\x04"))
            book = readXlsx(path, limits, selection);
        else if (magic.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
            book = readXls(path, limits, selection);
        else
            return fail(QStringLiteral("The file %1 is not an Excel workbook (.xls or .xlsx).").arg(shown));
        if (book->sheetCount() == 0)
            return fail(QStringLiteral("The workbook %1 has no worksheet.").arg(shown));
        if (book->activeSheetIndex() < 0 || book->activeSheetIndex() >= book->sheetCount())
            book->setActiveSheetIndex(0);
        if (error)
            error->clear();
        return book;
    } catch (const ReadError &e) {
        if (e.tooLarge)
            return fail(QStringLiteral("The workbook %1 is too large to be read.").arg(shown));
        return fail(QStringLiteral("The workbook %1 cannot be read: %2").arg(shown, e.message));
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("The workbook %1 is too large to be read.").arg(shown));
    }
}

QDate serialToDate(double serial, bool system1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // 2958465 is 31/12/9999
        return QDate();
    qint64 day = qint64(std::floor(serial));
    if (system1904) {
        const QDate date = QDate(1904, 1, 1).addDays(day);
        return date.year() <= 9999 ? date : QDate(); // none past 31/12/9999, as in the 1900 count
    }
    if (day == 0)
        return QDate(); // "00/01/1900", no real date
    if (day == 60)
        return QDate(); // 29/02/1900, which the 1900 system counts but never was
    if (day > 60)
        --day;
    return QDate(1899, 12, 31).addDays(day);
}

bool isDateFormat(int formatId, const QString &code)
{
    // The built-in formats 18 to 21 and 45 to 47 show a time of day alone.
    if ((formatId >= 14 && formatId <= 17) || formatId == 22)
        return true;
    if ((formatId >= 18 && formatId <= 21) || (formatId >= 45 && formatId <= 47))
        return false;
    if (code.isEmpty())
        return false;
    bool quoted = false, bracket = false;
    bool day = false, month = false, year = false, time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it stands
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char(']')) {
            bracket = false;
        } else if (!bracket) {
            const QChar l = c.toLower();
            day |= l == QLatin1Char('d');
            month |= l == QLatin1Char('m');
            year |= l == QLatin1Char('y');
            time |= l == QLatin1Char('h') || l == QLatin1Char('s');
        }
    }
    // Beside hours or seconds an "m" counts minutes: "h:mm" is a time, not a date.
    return day || year || (month && !time);
}

NumberFormat numberFormat(int formatId, const QString &code)
{
    NumberFormat format;
    format.date = isDateFormat(formatId, code);
    if (formatId != 1 && code.size() >= 2
        && std::all_of(code.begin(), code.end(), [](QChar c) { return c == QLatin1Char('0'); }))
        format.zeroPaddedWidth = int(code.size());
    return format;
}

} // namespace workbook
