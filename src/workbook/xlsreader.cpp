// .xls (BIFF) through FreeXL. FreeXL reports dates as text and numbers without their format, so a number
// cell's leading zeros are lost here (callers restore them for identifiers with Cell::identifierText), and the
// sheet the workbook was saved on is not known: the first sheet stands for it.

#include "workbook.h"

#include <QFile>

#include <freexl.h>

namespace workbook {

namespace {

class Handle
{
public:
    explicit Handle(const QString &path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                refuse(QStringLiteral("it is too large to be read."));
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

} // namespace

std::unique_ptr<Workbook> readXlsInProcess(const QString &path, const Limits &limits)
{
    Handle h(path);
    if (info(h, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        refuse(QStringLiteral("it is protected by a password."));
    const unsigned sheets = info(h, FREEXL_BIFF_SHEET_COUNT);
    if (sheets > unsigned(limits.maxSheets))
        refuse(QStringLiteral("it holds more sheets than can be read."));

    auto book = std::make_unique<Workbook>();
    qint64 cells = 0;
    for (unsigned s = 0; s < sheets; ++s) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h.get(), (unsigned short)s, &name) != FREEXL_OK || !name)
            refuse(QStringLiteral("its sheet names are damaged."));
        Sheet &sheet = book->addSheet(QString::fromUtf8(name));
        if (freexl_select_active_worksheet(h.get(), (unsigned short)s) != FREEXL_OK)
            refuse(QStringLiteral("sheet %1 is damaged.").arg(sheet.name()));
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(h.get(), &rows, &columns) != FREEXL_OK)
            refuse(QStringLiteral("sheet %1 is damaged.").arg(sheet.name()));
        if (rows > unsigned(limits.maxRows) || columns > limits.maxColumns)
            refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(sheet.name()));
        for (unsigned r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK)
                    continue;
                Cell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CellKind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CellKind::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = CellKind::Text;
                    cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    cell.kind = CellKind::Date;
                    cell.date = QDate::fromString(
                        QString::fromLatin1(v.value.text_value ? v.value.text_value : "").left(10), Qt::ISODate);
                    if (!cell.date.isValid())
                        continue;
                    cell.number = double(QDate(1899, 12, 30).daysTo(cell.date));
                    break;
                case FREEXL_CELL_TIME:
                    cell.kind = CellKind::Text;
                    cell.text = QString::fromLatin1(v.value.text_value ? v.value.text_value : "");
                    break;
                default:
                    continue;
                }
                if (++cells > limits.maxCells)
                    refuse(QStringLiteral("it holds more cells than can be read."));
                sheet.set(int(r) + 1, int(c) + 1, std::move(cell));
            }
        }
    }
    return book;
}

} // namespace workbook
