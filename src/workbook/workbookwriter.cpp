#include "workbookwriter.h"

#include "platform/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <vector>
#include <xlsxwriter.h>

namespace workbook {

struct WorkbookWriter::Impl
{
    lxw_workbook *book = nullptr;
    std::vector<lxw_worksheet *> sheets;
    lxw_format *heading = nullptr, *amount = nullptr, *date = nullptr, *identifier = nullptr;
    QString temporary;
    bool failed = false;
    QString firstError;

    lxw_format *format(CellStyle style) const
    {
        switch (style) {
        case CellStyle::Heading:
            return heading;
        case CellStyle::Amount:
            return amount;
        case CellStyle::Date:
            return date;
        case CellStyle::Identifier:
            return identifier;
        case CellStyle::Plain:
            break;
        }
        return nullptr;
    }
    lxw_worksheet *sheet(int index)
    {
        if (index < 0 || size_t(index) >= sheets.size()) {
            fail(QStringLiteral("no such sheet"));
            return nullptr;
        }
        return sheets[size_t(index)];
    }
    void check(lxw_error rc)
    {
        if (rc != LXW_NO_ERROR)
            fail(QString::fromUtf8(lxw_strerror(rc)));
    }
    void fail(const QString &why)
    {
        if (!failed)
            firstError = why;
        failed = true;
    }
};

WorkbookWriter::WorkbookWriter(QString path)
    : d(std::make_unique<Impl>())
    , m_path(std::move(path))
{
}

WorkbookWriter::~WorkbookWriter()
{
    if (d->book) {
        // Never finished: the partial file goes.
        workbook_close(d->book);
        QFile::remove(d->temporary);
    }
}

bool WorkbookWriter::begin()
{
    const QFileInfo target(m_path);
    // A free name beside the target, so the rename that puts the file in place stays on one file system.
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                           + QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        m_error = QStringLiteral("The workbook %1 cannot be written: %2").arg(m_path, reserve.errorString());
        return false;
    }
    d->temporary = reserve.fileName();
    reserve.close();
    platform::makePrivate(d->temporary);
    lxw_workbook_options options {};
    options.constant_memory = LXW_FALSE;
    d->book = workbook_new_opt(QFile::encodeName(d->temporary).constData(), &options);
    if (!d->book) {
        QFile::remove(d->temporary);
        m_error = QStringLiteral("The workbook %1 cannot be written.").arg(m_path);
        return false;
    }
    d->heading = workbook_add_format(d->book);
    format_set_bold(d->heading);
    d->amount = workbook_add_format(d->book);
    format_set_num_format(d->amount, "0.00");
    d->date = workbook_add_format(d->book);
    format_set_num_format(d->date, "dd/mm/yyyy");
    d->identifier = workbook_add_format(d->book);
    format_set_num_format(d->identifier, "@");
    return true;
}

int WorkbookWriter::addSheet(const QString &name)
{
    if (!d->book) {
        d->fail(QStringLiteral("not started"));
        return -1;
    }
    lxw_worksheet *ws = workbook_add_worksheet(d->book, name.toUtf8().constData());
    if (!ws) {
        d->fail(QStringLiteral("the sheet name %1 is not allowed").arg(name));
        return -1;
    }
    d->sheets.push_back(ws);
    return int(d->sheets.size()) - 1;
}

void WorkbookWriter::setColumnWidth(int sheet, int column, double characters)
{
    if (lxw_worksheet *ws = d->sheet(sheet))
        d->check(worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), characters, nullptr));
}

void WorkbookWriter::writeText(int sheet, int row, int column, const QString &text, CellStyle style)
{
    if (lxw_worksheet *ws = d->sheet(sheet))
        d->check(worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toUtf8().constData(),
                                        d->format(style)));
}

void WorkbookWriter::writeNumber(int sheet, int row, int column, double value, CellStyle style)
{
    if (lxw_worksheet *ws = d->sheet(sheet))
        d->check(worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), value, d->format(style)));
}

void WorkbookWriter::writeDate(int sheet, int row, int column, const QDate &date)
{
    lxw_worksheet *ws = d->sheet(sheet);
    if (!ws || !date.isValid())
        return;
    lxw_datetime dt { date.year(), date.month(), date.day(), 0, 0, 0 };
    d->check(worksheet_write_datetime(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), &dt, d->date));
}

bool WorkbookWriter::finish()
{
    if (!d->book) {
        m_error = QStringLiteral("The workbook %1 was not started.").arg(m_path);
        return false;
    }
    const lxw_error rc = workbook_close(d->book);
    d->book = nullptr;
    if (rc != LXW_NO_ERROR)
        d->fail(QString::fromUtf8(lxw_strerror(rc)));
    if (!d->failed && !platform::makePrivate(d->temporary))
        d->fail(QStringLiteral("its rights cannot be set"));
    if (!d->failed
        && std::rename(QFile::encodeName(d->temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        d->fail(QStringLiteral("it cannot take the place of the earlier file"));
    if (d->failed) {
        QFile::remove(d->temporary);
        m_error = QStringLiteral("The workbook %1 cannot be written: %2").arg(m_path, d->firstError);
        return false;
    }
    return true;
}

} // namespace workbook
