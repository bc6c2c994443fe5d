// .xls files are read in a process of their own: the reader library has been seen to crash on a damaged file,
// and a workbook comes from anywhere. The child reads the file and writes the cells to its standard output; the
// parent takes them back with the same bounds, so a crash, a hang or a flood of output only refuses the file.

#include "workbook.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace workbook {

namespace {

constexpr quint32 kMagic = 0x584c5331; // "XLS1"
constexpr int kTimeoutMs = 120000;

QString &readerProgram()
{
    static QString path;
    return path;
}

QByteArray serialize(const Workbook &book)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << kMagic << qint32(book.sheetCount()) << qint32(book.activeSheetIndex());
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Sheet &sheet = book.sheet(i);
        s << sheet.name();
        qint64 filled = 0;
        for (int r = 1; r <= sheet.rowCount(); ++r)
            for (int c = 1; c <= sheet.columnCount(); ++c)
                filled += sheet.cell(r, c).kind != CellKind::Empty;
        s << filled;
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            for (int c = 1; c <= sheet.columnCount(); ++c) {
                const Cell &cell = sheet.cell(r, c);
                if (cell.kind == CellKind::Empty)
                    continue;
                s << qint32(r) << qint32(c) << quint8(cell.kind) << cell.number << cell.text << cell.date;
            }
        }
    }
    return out;
}

std::unique_ptr<Workbook> deserialize(const QByteArray &bytes, const Limits &limits)
{
    QDataStream s(bytes);
    quint32 magic = 0;
    qint32 sheets = 0, active = 0;
    s >> magic >> sheets >> active;
    if (s.status() != QDataStream::Ok || magic != kMagic || sheets < 0 || sheets > limits.maxSheets)
        refuse(QStringLiteral("it is damaged."));
    auto book = std::make_unique<Workbook>();
    qint64 total = 0;
    for (qint32 i = 0; i < sheets; ++i) {
        QString name;
        qint64 filled = 0;
        s >> name >> filled;
        total += filled;
        if (s.status() != QDataStream::Ok || filled < 0 || total > limits.maxCells)
            refuse(QStringLiteral("it is damaged."));
        Sheet &sheet = book->addSheet(name);
        for (qint64 k = 0; k < filled; ++k) {
            qint32 r = 0, c = 0;
            quint8 kind = 0;
            Cell cell;
            s >> r >> c >> kind >> cell.number >> cell.text >> cell.date;
            if (s.status() != QDataStream::Ok || r < 1 || r > limits.maxRows || c < 1 || c > limits.maxColumns
                || kind > quint8(CellKind::Boolean))
                refuse(QStringLiteral("it is damaged."));
            cell.kind = CellKind(kind);
            sheet.set(r, c, std::move(cell));
        }
    }
    book->setActiveSheetIndex(active);
    return book;
}

} // namespace

void setXlsReaderProgram(const QString &path)
{
    readerProgram() = path;
}

std::unique_ptr<Workbook> readXls(const QString &path, const Limits &limits)
{
    QString program = readerProgram();
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/amendara-xlsread");
    if (!QFileInfo(program).isExecutable())
        refuse(QStringLiteral("the program that reads .xls workbooks (%1) is missing.").arg(program));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program,
            { QFileInfo(path).absoluteFilePath(), QString::number(limits.maxRows), QString::number(limits.maxColumns),
              QString::number(limits.maxCells), QString::number(limits.maxSheets) });
    if (!p.waitForStarted())
        refuse(QStringLiteral("the program that reads .xls workbooks cannot be started."));
    p.closeWriteChannel();
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        refuse(QStringLiteral("reading it took too long."));
    }
    if (p.exitStatus() != QProcess::NormalExit)
        refuse(QStringLiteral("it is damaged."));
    if (p.exitCode() != 0) {
        const QString why = QString::fromUtf8(p.readAllStandardError()).trimmed().left(500);
        refuse(why.isEmpty() ? QStringLiteral("it is damaged.") : why);
    }
    return deserialize(p.readAllStandardOutput(), limits);
}

int runXlsReader(const QStringList &arguments)
{
    if (arguments.size() != 6) {
        std::fputs("usage: amendara-xlsread FILE MAXROWS MAXCOLUMNS MAXCELLS MAXSHEETS\n", stderr);
        return 64;
    }
    Limits limits;
    limits.maxRows = arguments[2].toInt();
    limits.maxColumns = arguments[3].toInt();
    limits.maxCells = arguments[4].toLongLong();
    limits.maxSheets = arguments[5].toInt();
    try {
        const QByteArray out = serialize(*readXlsInProcess(arguments[1], limits));
        return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size())
                && std::fflush(stdout) == 0
            ? 0
            : 1;
    } catch (const ReadError &e) {
        std::fputs(e.message.toUtf8().constData(), stderr);
        return 2;
    } catch (const std::bad_alloc &) {
        std::fputs("it is too large to be read.", stderr);
        return 2;
    }
}

} // namespace workbook
