#include "workbook.h"

#include "platform/text.h"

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
        // Padded from the number as shown, so 2.0000000000000004 under "00" is "02".
        QString s = numberText(number);
        const qsizetype digits = s.size() - (s.startsWith(QLatin1Char('-')) ? 1 : 0);
        if (!s.contains(QLatin1Char('.')) && digits < zeroPaddedWidth)
            s.insert(s.size() - digits, QString(zeroPaddedWidth - digits, QLatin1Char('0')));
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

namespace {

int keyOf(const Sheet::Entry &entry)
{
    return entry.column;
}
template<typename Row> auto keyOf(const Row &row) -> decltype(row.number)
{
    return row.number;
}

// The ordered item of a key, or null. Rows and columns mostly run on without gaps, so the place the key would
// have then is looked at first.
template<typename Items> auto findOrdered(Items &items, quint32 ordered, int key) -> decltype(items.data())
{
    if (ordered == 0)
        return nullptr;
    if (keyOf(items[ordered - 1]) == key)
        return &items[ordered - 1];
    const qint64 guess = qint64(key) - keyOf(items.front());
    if (guess >= 0 && guess < qint64(ordered) && keyOf(items[size_t(guess)]) == key)
        return &items[size_t(guess)];
    const auto end = items.begin() + qint64(ordered);
    const auto it = std::lower_bound(items.begin(), end, key, [](const auto &item, int k) { return keyOf(item) < k; });
    return it != end && keyOf(*it) == key ? &*it : nullptr;
}

// Sorts the tail behind the ordered part, joins each run of one key into its first item by `join(first,
// later)`, and merges the tail into the ordered part, whose keys it never holds (a key held there is always
// found there, so it never enters the tail).
template<typename Item, typename Join> void mergeTail(std::vector<Item> &items, quint32 &ordered, Join join)
{
    if (ordered == items.size())
        return;
    const auto tail = items.begin() + qint64(ordered);
    std::stable_sort(tail, items.end(), [](const Item &a, const Item &b) { return keyOf(a) < keyOf(b); });
    auto kept = tail;
    for (auto it = tail + 1; it != items.end(); ++it) {
        if (keyOf(*it) == keyOf(*kept))
            join(*kept, *it);
        else if (++kept != it)
            *kept = std::move(*it);
    }
    items.erase(kept + 1, items.end());
    std::inplace_merge(items.begin(), items.begin() + qint64(ordered), items.end(),
                       [](const Item &a, const Item &b) { return keyOf(a) < keyOf(b); });
    ordered = quint32(items.size());
}

// The room a cell's text takes of its own: one shared with other cells (a shared string) is counted once where
// it is held.
qint64 ownTextBytes(const Cell &cell)
{
    return cell.text.isDetached() ? textBytes(cell.text) : 0;
}

} // namespace

const Cell &Sheet::cell(int row, int column) const
{
    if (row < 1 || column < 1)
        return emptyCell();
    const std::vector<Row> &rows = m_rows;
    const auto inRow = [column](const Row &r) -> const Cell * {
        const std::vector<Entry> &cells = r.cells;
        if (const Entry *e = findOrdered(cells, r.ordered, column))
            return &e->cell;
        // Not yet put in order: the last value set for the cell counts.
        for (size_t i = cells.size(); i > r.ordered; --i)
            if (cells[i - 1].column == column)
                return &cells[i - 1].cell;
        return nullptr;
    };
    if (const Row *r = findOrdered(rows, m_orderedRows, row)) {
        const Cell *c = inRow(*r);
        return c ? *c : emptyCell();
    }
    // A row not yet put in order may be held more than once, its later cells in the later entries.
    for (size_t i = rows.size(); i > m_orderedRows; --i)
        if (rows[i - 1].number == row)
            if (const Cell *c = inRow(rows[i - 1]))
                return *c;
    return emptyCell();
}

std::span<const Sheet::Entry> Sheet::rowCells(int row) const
{
    if (row < 1)
        return {};
    const Row *r = findOrdered(m_rows, m_orderedRows, row);
    return r ? std::span<const Entry>(r->cells) : std::span<const Entry>();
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

void Sheet::setInRow(Row &row, int column, Cell &&cell)
{
    // A text made for this cell takes room of its own.
    charge(ownTextBytes(cell));
    placeInRow(row, column, std::move(cell));
}

void Sheet::placeInRow(Row &row, int column, Cell &&cell)
{
    std::vector<Entry> &cells = row.cells;
    const bool inOrder = row.ordered == cells.size() && (cells.empty() || cells.back().column < column);
    Entry *held = inOrder ? nullptr : findOrdered(cells, row.ordered, column);
    if (!held && cells.size() > row.ordered && cells.back().column == column)
        held = &cells.back();
    if (held) {
        if (m_budget)
            m_budget->release(ownTextBytes(held->cell));
        held->cell = std::move(cell);
        return;
    }
    const size_t before = cells.capacity();
    cells.push_back(Entry { column, std::move(cell) });
    charge(qint64(cells.capacity() - before) * qint64(sizeof(Entry)));
    if (inOrder)
        row.ordered = quint32(cells.size());
    else if (cells.size() - row.ordered >= std::max<size_t>(16, row.ordered))
        mergeRow(row);
}

void Sheet::mergeRow(Row &row)
{
    // Of one column set more than once, the last value counts.
    mergeTail(row.cells, row.ordered, [this](Entry &first, Entry &later) {
        if (m_budget)
            m_budget->release(ownTextBytes(first.cell));
        first.cell = std::move(later.cell);
    });
}

void Sheet::mergeRows()
{
    // A row held more than once: the later entry's cells were set after the earlier's. Their texts were charged
    // when they were set, and move with them.
    mergeTail(m_rows, m_orderedRows, [this](Row &first, Row &later) {
        mergeRow(later);
        for (Entry &e : later.cells)
            placeInRow(first, e.column, std::move(e.cell));
        if (m_budget)
            m_budget->release(qint64(later.cells.capacity()) * qint64(sizeof(Entry)));
        later.cells = {};
    });
}

void Sheet::set(int row, int column, Cell cell)
{
    if (row < 1 || column < 1)
        return;
    if (cell.kind == CellKind::Empty)
        return;
    std::vector<Row> &rows = m_rows;
    // Rows set in order, the common case, are appended with no search.
    const bool inOrder = m_orderedRows == rows.size() && (rows.empty() || rows.back().number < row);
    Row *held = inOrder ? nullptr : findOrdered(rows, m_orderedRows, row);
    if (!held && rows.size() > m_orderedRows && rows.back().number == row)
        held = &rows.back();
    if (!held) {
        const size_t before = rows.capacity();
        rows.push_back(Row { {}, 0, row });
        charge(qint64(rows.capacity() - before) * qint64(sizeof(Row)));
        if (inOrder)
            m_orderedRows = quint32(rows.size());
        held = &rows.back();
    }
    setInRow(*held, column, std::move(cell));
    if (rows.size() - m_orderedRows >= std::max<size_t>(16, m_orderedRows))
        mergeRows();
    m_rowCount = std::max(m_rowCount, row);
    m_columnCount = std::max(m_columnCount, column);
}

void Sheet::finish()
{
    mergeRows();
    for (Row &r : m_rows)
        mergeRow(r);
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
            book = readXlsxIsolated(path, limits, selection);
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

namespace {

// The built-in formats a workbook need not write out, of those that show a number otherwise than the general
// format (the dates and times among them are told by their ids; the currency and accounting ones are the reading
// program's, see numberFormat).
QString builtInFormat(int id)
{
    switch (id) {
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?"
                              "?/?"
                              "?");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

using platform::isAsciiDigit;

// A condition in brackets ("[>=100]"): its operator, as NumberFormat::Section keeps it, and bound.
bool readCondition(QStringView text, char *op, double *bound)
{
    static const struct
    {
        const char *text;
        char op;
    } operators[] = { { "<=", 'l' }, { ">=", 'g' }, { "<>", 'n' }, { "<", '<' }, { ">", '>' }, { "=", '=' } };
    for (const auto &o : operators) {
        if (text.startsWith(QLatin1String(o.text))) {
            bool ok = false;
            *bound = text.mid(qsizetype(qstrlen(o.text))).trimmed().toDouble(&ok);
            *op = o.op;
            return ok;
        }
    }
    return false;
}

bool meets(char op, double bound, double value)
{
    switch (op) {
    case '<':
        return value < bound;
    case '>':
        return value > bound;
    case '=':
        return value == bound;
    case 'l':
        return value <= bound;
    case 'g':
        return value >= bound;
    case 'n':
        return value != bound;
    default:
        return false;
    }
}

} // namespace

NumberFormat numberFormat(int formatId, const QString &givenCode)
{
    NumberFormat format;
    // The currency and accounting formats 5 to 8 and 41 to 44 are the reading program's own, by its locale: a
    // workbook that writes no code for them shows an amount with whatever currency, brackets or dash that locale
    // gives it, which is not known here. Each of their sections shows more than the digits.
    const bool localeCurrency
        = givenCode.isEmpty() && ((formatId >= 5 && formatId <= 8) || (formatId >= 41 && formatId <= 44));
    const QString code = localeCurrency ? QStringLiteral("#,##0.00;#,##0.00;#,##0.00")
        : givenCode.isEmpty()           ? builtInFormat(formatId)
                                        : givenCode;

    // One section after another, split at the ";" that stand outside quotes and brackets: what each shows of a
    // number, and whether the whole format shows day, month, year or time parts.
    bool day = false, month = false, year = false, time = false;
    struct Scan
    {
        bool percent = false, text = false, padded = true, zerosEnded = false, literal = false, minus = false;
        int zeros = 0, placeholders = 0;
        char op = 0;
        double bound = 0;
    } scan;
    scan.literal = localeCurrency;
    const auto endSection = [&] {
        if (!scan.text && format.sectionCount < int(format.sections.size())) {
            NumberFormat::Section &section = format.sections[size_t(format.sectionCount++)];
            section.percent = scan.percent;
            // Zeros alone, maybe with a sign, brackets, blanks or text without digits before or after them: a
            // whole number padded with zeros on the left. Beside a percentage the zeros pad the number times 100.
            section.zeroPaddedWidth = scan.padded && !scan.percent && scan.zeros >= 2 ? scan.zeros : 0;
            section.literal = scan.literal;
            section.minus = scan.minus;
            section.op = scan.op;
            section.bound = scan.bound;
        }
        scan = Scan();
        scan.literal = localeCurrency;
    };
    // Text shown beside the number: digits in it end the padding. Any character but a blank is more than the
    // number's digits, but for one minus sign before them, which shows the sign a negative number has.
    const auto literal = [&](QStringView text) {
        scan.padded = scan.padded && !std::any_of(text.begin(), text.end(), isAsciiDigit);
        scan.zerosEnded = scan.zeros > 0;
        for (const QChar t : text) {
            if (t.isSpace())
                continue;
            if ((t == u'-' || t == u'\u2212') && scan.placeholders == 0 && !scan.minus)
                scan.minus = true;
            else
                scan.literal = true;
        }
    };
    const auto isPlaceholder = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                end = code.size();
            literal(QStringView(code).mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('\\')) {
            // The next character shown as it stands.
            if (++i < code.size())
                literal(QStringView(code).mid(i, 1));
        } else if (c == QLatin1Char('_')) {
            ++i; // a blank as wide as the next character
        } else if (c == QLatin1Char('*')) {
            // The next character repeated to fill the cell's width: zeros or digits shown beside the number.
            if (++i < code.size() && code[i] != QLatin1Char(' ')) {
                scan.padded = false;
                scan.literal = true;
            }
        } else if (c == QLatin1Char('[')) {
            qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                end = code.size();
            const QStringView tag = QStringView(code).mid(i + 1, end - i - 1);
            i = end;
            // A condition ([>0]), elapsed time ([h], [mm], [ss]); a colour ([Red]) or a locale ([$-4009]) shows
            // nothing of the number, a currency ([$€-409]) its symbol.
            if (tag.startsWith(QLatin1Char('$'))) {
                literal(tag.mid(1).left(tag.indexOf(QLatin1Char('-')) - 1));
            } else if (!tag.isEmpty() && QStringLiteral("<>=").contains(tag.front())) {
                if (!readCondition(tag, &scan.op, &scan.bound))
                    scan.op = 0;
            } else if (!tag.isEmpty() && std::all_of(tag.begin(), tag.end(), [](QChar t) {
                           return QStringLiteral("hHmMsS").contains(t);
                       })) {
                time = true;
                scan.padded = false;
                scan.literal = true;
            }
        } else if (c == QLatin1Char(';')) {
            endSection();
        } else if (c == QLatin1Char('%')) {
            scan.percent = true;
        } else if (c == QLatin1Char('@')) {
            scan.text = true;
        } else if (c == QLatin1Char('0')) {
            scan.padded = scan.padded && !scan.zerosEnded;
            ++scan.zeros;
            ++scan.placeholders;
        } else if (c == QLatin1Char('#')) {
            // A digit shown only where the number has one: before the zeros it leaves them padding ("#0000").
            scan.padded = scan.padded && scan.zeros == 0;
            ++scan.placeholders;
        } else if (c == QLatin1Char(',') && scan.placeholders > 0 && i + 1 < code.size()
                   && isPlaceholder(code[i + 1])) {
            // A thousands separator between digits ("00,000"); one after the last digit divides by a thousand.
        } else if (QStringLiteral(" -+()$").contains(c)) {
            literal(QStringView(code).mid(i, 1));
        } else if (QStringView(code).mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            i += 6; // the number as the general format shows it
        } else {
            scan.padded = false;
            // Beside the digits, a decimal point, or a digit shown as a blank where the number has none ("?"): any
            // other character is more than the digits (a time, a fraction's "/", an exponent, a currency written
            // bare as in "₹#,##0.00", a "," that divides by a thousand).
            scan.literal = scan.literal || (c != QLatin1Char('.') && c != QLatin1Char('?'));
            const QChar l = c.toLower();
            day |= l == QLatin1Char('d');
            month |= l == QLatin1Char('m');
            year |= l == QLatin1Char('y');
            time |= l == QLatin1Char('h') || l == QLatin1Char('s');
        }
    }
    endSection();
    if (format.sectionCount > 0) {
        format.percent = format.sections[0].percent;
        format.zeroPaddedWidth = format.sections[0].zeroPaddedWidth;
    }

    // The built-in formats 14 to 17 and 22 show a date, 18 to 21 and 45 to 47 a time of day alone. Beside hours or
    // seconds an "m" counts minutes: "h:mm" is a time, not a date, and so is an elapsed time ("[h]:mm").
    if ((formatId >= 14 && formatId <= 17) || formatId == 22)
        format.date = true;
    else if ((formatId >= 18 && formatId <= 21) || (formatId >= 45 && formatId <= 47))
        format.date = false;
    else
        format.date = day || year || (month && !time);
    if (format.date) {
        // A date cell is read as its date: what a section shows beside it is nothing of a number's.
        for (NumberFormat::Section &section : format.sections)
            section.literal = section.minus = false;
    }
    return format;
}

int NumberFormat::sectionOf(double value) const
{
    if (sectionCount == 0)
        return -1;
    if (!std::isfinite(value))
        return 0;
    // With no conditions: one section shows every number; two, numbers from 0 up and negative numbers; three,
    // numbers above 0, below 0 and 0. The first two sections may carry conditions of their own; the last one
    // without a condition shows what the others do not.
    for (int i = 0; i < std::min(sectionCount, 2); ++i) {
        const Section &s = sections[size_t(i)];
        if (!s.op && i == sectionCount - 1)
            return i;
        const bool shows = s.op ? meets(s.op, s.bound, value)
            : i == 0            ? (sectionCount >= 3 ? value > 0 : value >= 0)
                                : value < 0;
        if (shows)
            return i;
    }
    return sectionCount >= 3 ? 2 : -1;
}

void NumberFormat::describe(Cell &cell) const
{
    const int i = sectionOf(cell.number);
    cell.percent = i >= 0 && sections[size_t(i)].percent;
    cell.zeroPaddedWidth = i >= 0 ? sections[size_t(i)].zeroPaddedWidth : 0;
    // The sheet shows a minus before a negative number of the first section, and where a section writes one:
    // shown once before a negative number it is the number's own sign; else a sign the value does not have, or
    // a negative number shown without its sign.
    const bool negative = cell.number < 0;
    const int minuses = (i == 0 && negative ? 1 : 0) + (i >= 0 && sections[size_t(i)].minus ? 1 : 0);
    cell.shownWithText = i >= 0 && (sections[size_t(i)].literal || minuses != (negative ? 1 : 0));
}

bool isDateFormat(int formatId, const QString &code)
{
    return numberFormat(formatId, code).date;
}

} // namespace workbook
