// .xls (BIFF) through FreeXL. FreeXL reports dates as text and numbers without their format, so a number
// cell's leading zeros are lost here (callers restore them for identifiers with Cell::identifierText). The tab
// the workbook was saved on, password protection and the room FreeXL will take come from the workbook globals
// (xlsglobals.cpp), read before FreeXL is let at the file.

#include "xlssink.h"

#include <QFile>
#include <QHash>

#include <freexl.h>

namespace workbook {

namespace {

// The room FreeXL takes for each cell of a sheet's declared range, whether the cell is filled or not.
constexpr qint64 kLibraryCellBytes = 24;

class Handle
{
public:
    explicit Handle(const QString &path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK || !m_handle) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                refuseTooLarge();
            refuse(QStringLiteral("it is not a complete .xls file (%1).").arg(rc));
        }
    }
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

unsigned info(const Handle &h, unsigned short what)
{
    unsigned value = 0;
    if (freexl_get_info(h.get(), what, &value) != FREEXL_OK)
        refuse(QStringLiteral("its workbook part is damaged."));
    return value;
}

// The worksheets of the workbook's sheet list (chart and macro sheets hold no cells to read), where their
// records begin, and the index among them of the tab selected when it was saved (the first when that tab is no
// worksheet).
QStringList worksheetNames(const XlsGlobals &globals, int *active, std::vector<quint32> *offsets)
{
    QStringList names;
    *active = 0;
    for (size_t i = 0; i < globals.sheets.size(); ++i) {
        if (globals.sheets[i].type != 0)
            continue;
        if (int(i) == globals.selectedTab)
            *active = int(names.size());
        names << globals.sheets[i].name;
        offsets->push_back(globals.sheets[i].offset);
    }
    return names;
}

// One cell as FreeXL gives it; false for a cell that holds nothing to read.
bool takeCell(const FreeXL_CellValue &v, XlsSink &sink, QHash<const char *, qint32> &shared, qint32 &nextText,
              Cell &cell, qint32 &text)
{
    text = -1;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.kind = CellKind::Number;
        cell.number = v.value.int_value;
        return true;
    case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.number = v.value.double_value;
        return true;
    case FREEXL_CELL_SST_TEXT: {
        // A shared string: FreeXL hands every cell that shows it the same text, which is passed on once.
        cell.kind = CellKind::Text;
        const char *s = v.value.text_value ? v.value.text_value : "";
        const auto it = shared.constFind(s);
        if (it != shared.constEnd()) {
            text = *it;
            return true;
        }
        text = nextText++;
        shared.insert(s, text);
        sink.text(text, QString::fromUtf8(s));
        return true;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_TIME:
        cell.kind = CellKind::Text;
        text = nextText++;
        sink.text(text,
                  v.type == FREEXL_CELL_TEXT ? QString::fromUtf8(v.value.text_value ? v.value.text_value : "")
                                             : QString::fromLatin1(v.value.text_value ? v.value.text_value : ""));
        return true;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        cell.kind = CellKind::Date;
        cell.date = QDate::fromString(QString::fromLatin1(v.value.text_value ? v.value.text_value : "").left(10),
                                      Qt::ISODate);
        if (!cell.date.isValid())
            return false;
        cell.number = double(QDate(1899, 12, 30).daysTo(cell.date));
        return true;
    default:
        return false;
    }
}

} // namespace

void readXlsCells(const QString &path, const Limits &limits, const SheetSelection &selection, XlsSink &sink)
{
    const XlsGlobals globals = readXlsGlobals(path, limits);
    if (globals.password || globals.encryptedPackage)
        refuse(QStringLiteral("it is protected by a password."));

    // The sheets and the active one as the workbook's sheet list gives them, so that names are listed without
    // FreeXL reading a cell.
    int active = 0;
    std::vector<quint32> offsets;
    QStringList names = worksheetNames(globals, &active, &offsets);
    std::vector<bool> taken;
    bool any = false;
    for (qsizetype s = 0; s < names.size(); ++s) {
        taken.push_back(selection.takes(names[s], s == active));
        any = any || taken.back();
    }
    if (!any) {
        for (const QString &name : names)
            sink.sheet(name, false);
        sink.active(active);
        return;
    }

    // FreeXL sets aside room for every cell of every sheet's declared range when it opens the file.
    if (globals.declaredCells > limits.maxMemoryBytes / kLibraryCellBytes)
        refuseTooLarge();
    Handle h(path);
    const unsigned sheets = info(h, FREEXL_BIFF_SHEET_COUNT);
    if (sheets > unsigned(limits.maxSheets))
        refuse(QStringLiteral("it holds more sheets than can be read."));
    QStringList libraryNames;
    for (unsigned s = 0; s < sheets; ++s) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h.get(), (unsigned short)s, &name) != FREEXL_OK || !name)
            refuse(QStringLiteral("its sheet names are damaged."));
        libraryNames << QString::fromUtf8(name);
    }
    if (libraryNames != names) {
        // FreeXL's own list (names in an older workbook's code page, say): the saved tab found by its name.
        const QString activeName = names.value(active);
        names = libraryNames;
        active = std::max(0, int(names.indexOf(activeName)));
        taken.clear();
        for (qsizetype s = 0; s < names.size(); ++s)
            taken.push_back(selection.takes(names[s], s == active));
    }

    QHash<const char *, qint32> shared;
    qint32 nextText = 0;
    qint64 cells = 0;
    for (qsizetype s = 0; s < names.size(); ++s) {
        const QString &name = names[s];
        sink.sheet(name, taken[size_t(s)]);
        if (!taken[size_t(s)])
            continue;
        if (freexl_select_active_worksheet(h.get(), (unsigned short)s) != FREEXL_OK)
            refuse(QStringLiteral("sheet %1 is damaged.").arg(name));
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(h.get(), &rows, &columns) != FREEXL_OK)
            refuse(QStringLiteral("sheet %1 is damaged.").arg(name));
        if (rows > unsigned(limits.maxRows) || columns > limits.maxColumns)
            refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(name));
        for (unsigned r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK)
                    continue;
                Cell cell;
                qint32 text = -1;
                if (!takeCell(v, sink, shared, nextText, cell, text))
                    continue;
                if (++cells > limits.maxCells)
                    refuse(QStringLiteral("it holds more cells than can be read."));
                sink.cell(int(r) + 1, int(c) + 1, cell, text);
            }
        }
        // The reader library leaves out every formula cell: each is read here as the result it was saved with.
        if (size_t(names.size()) == offsets.size()) {
            readXlsFormulas(path, offsets[size_t(s)], [&](int row, int column, Cell cell) {
                if (row > limits.maxRows || column > limits.maxColumns || cell.isEmpty())
                    return;
                if (++cells > limits.maxCells)
                    refuse(QStringLiteral("it holds more cells than can be read."));
                qint32 text = -1;
                if (cell.kind == CellKind::Text) {
                    text = nextText++;
                    sink.text(text, cell.text);
                    cell.text.clear();
                }
                sink.cell(row, column, std::move(cell), text);
            });
        }
    }
    sink.active(active);
}

BookSink::BookSink(const Limits &limits)
    : m_book(std::make_unique<Workbook>())
    , m_budget(m_book->setMemoryBudget(limits.maxMemoryBytes))
{
}

void BookSink::sheet(const QString &name, bool cellsRead)
{
    if (m_sheet)
        m_sheet->finish();
    m_budget.charge(128 + textBytes(name));
    m_sheet = &m_book->addSheet(name);
    m_sheet->setCellsRead(cellsRead);
}

void BookSink::text(qint32 index, const QString &text)
{
    if (index != qint32(m_texts.size()))
        refuse(QStringLiteral("it is damaged."));
    const size_t before = m_texts.capacity();
    m_budget.charge(textBytes(text));
    m_texts.push_back(text);
    m_budget.charge(qint64(m_texts.capacity() - before) * qint64(sizeof(QString)));
}

void BookSink::cell(int row, int column, Cell cell, qint32 text)
{
    if (!m_sheet || (text >= 0) != (cell.kind == CellKind::Text) || text >= qint32(m_texts.size()))
        refuse(QStringLiteral("it is damaged."));
    if (text >= 0)
        cell.text = m_texts[size_t(text)];
    m_sheet->set(row, column, std::move(cell));
}

void BookSink::active(int index)
{
    m_book->setActiveSheetIndex(index);
}

std::unique_ptr<Workbook> BookSink::take()
{
    if (m_sheet)
        m_sheet->finish();
    m_sheet = nullptr;
    m_texts.clear();
    return std::move(m_book);
}

std::unique_ptr<Workbook> readXlsInProcess(const QString &path, const Limits &limits, const SheetSelection &selection)
{
    BookSink sink(limits);
    readXlsCells(path, limits, selection, sink);
    return sink.take();
}

} // namespace workbook
