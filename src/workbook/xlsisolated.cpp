// .xls files are read in a process of their own: a workbook comes from anywhere, and a fault met while reading
// one must only refuse it. The child reads the file and streams what it reads to its standard output as it goes
// (each text once, cells naming it); the parent builds the workbook from the stream as it arrives, within the same
// bounds and memory budget, so a crash, a hang or a flood of output only refuses the file.

#include "xlssink.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMENDARA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define AMENDARA_ADDRESS_SANITIZER 1
#endif

namespace workbook {

namespace {

constexpr quint32 kMagic = 0x584c5333; // "XLS3"
constexpr int kTimeoutMs = 120000;
constexpr int kTooLargeExit = 3;
enum Tag : quint8 { SheetTag = 'S', TextTag = 'T', CellTag = 'C', ActiveTag = 'A', EndTag = 'E' };

QString &readerProgram()
{
    static QString path;
    return path;
}

std::function<void(const QByteArray &)> &crashHandler()
{
    static std::function<void(const QByteArray &)> handler;
    return handler;
}

// The child's side: what is read goes straight out, nothing is kept.
class StreamSink : public XlsSink
{
public:
    explicit StreamSink(QIODevice *out)
        : m_out(out)
    {
        m_out << kMagic;
    }
    void sheet(const QString &name, bool cellsRead) override { m_out << quint8(SheetTag) << name << cellsRead; }
    void text(qint32 index, const QString &text) override { m_out << quint8(TextTag) << index << text; }
    void cell(int row, int column, Cell cell, qint32 text) override
    {
        m_out << quint8(CellTag) << qint32(row) << qint32(column) << quint8(cell.kind) << cell.number
              << qint64(cell.date.isValid() ? cell.date.toJulianDay() : std::numeric_limits<qint64>::min()) << text
              << qint32(cell.zeroPaddedWidth) << cell.percent << cell.shownWithText;
    }
    void active(int index) override { m_out << quint8(ActiveTag) << qint32(index); }
    void end() { m_out << quint8(EndTag); }
    bool ok() const { return m_out.status() == QDataStream::Ok; }

private:
    QDataStream m_out;
};

// The parent's side of the child's standard output: reads wait for the child, up to the deadline, and stop
// past `cap` bytes.
class ChildOutput : public QIODevice
{
public:
    ChildOutput(QProcess &process, const QElapsedTimer &clock, qint64 cap)
        : m_process(process)
        , m_clock(clock)
        , m_cap(cap)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool timedOut() const { return m_timedOut; }
    bool tooLarge() const { return m_tooLarge; }

protected:
    qint64 writeData(const char *, qint64) override { return -1; }
    // Blocks until `maxSize` bytes have come or the child's output ended: a short read would end a record.
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 got = 0;
        while (got < maxSize) {
            if (m_process.bytesAvailable() == 0) {
                const qint64 left = kTimeoutMs - m_clock.elapsed();
                if (left <= 0) {
                    m_timedOut = true;
                    return -1;
                }
                if (!m_process.waitForReadyRead(int(left)) && m_process.bytesAvailable() == 0) {
                    if (m_process.state() == QProcess::NotRunning)
                        break;
                    continue; // the deadline is checked above
                }
            }
            const qint64 n = m_process.read(data + got, std::min(maxSize - got, m_cap - m_read));
            if (n < 0)
                break;
            got += n;
            m_read += n;
            if (m_read >= m_cap) {
                m_tooLarge = true;
                return -1;
            }
        }
        return got > 0 ? got : -1;
    }

private:
    QProcess &m_process;
    const QElapsedTimer &m_clock;
    qint64 m_cap;
    qint64 m_read = 0;
    bool m_timedOut = false;
    bool m_tooLarge = false;
};

// Feeds the stream into the sink; false when it ends before its end mark or is not the child's stream.
bool readStream(QDataStream &s, BookSink &sink, const Limits &limits)
{
    quint32 magic = 0;
    s >> magic;
    if (s.status() != QDataStream::Ok || magic != kMagic)
        return false;
    int sheets = 0;
    for (;;) {
        quint8 tag = 0;
        s >> tag;
        if (s.status() != QDataStream::Ok)
            return false;
        switch (tag) {
        case SheetTag: {
            QString name;
            bool read = false;
            s >> name >> read;
            if (s.status() != QDataStream::Ok)
                return false;
            if (++sheets > limits.maxSheets)
                refuse(QStringLiteral("it is damaged."));
            sink.sheet(name, read);
            break;
        }
        case TextTag: {
            qint32 index = 0;
            QString text;
            s >> index >> text;
            if (s.status() != QDataStream::Ok)
                return false;
            sink.text(index, text);
            break;
        }
        case CellTag: {
            qint32 r = 0, c = 0, text = -1, padded = 0;
            quint8 kind = 0;
            qint64 day = 0;
            Cell cell;
            s >> r >> c >> kind >> cell.number >> day >> text >> padded >> cell.percent >> cell.shownWithText;
            if (s.status() != QDataStream::Ok)
                return false;
            if (r < 1 || r > limits.maxRows || c < 1 || c > limits.maxColumns || kind == quint8(CellKind::Empty)
                || kind > quint8(CellKind::Error) || padded < 0 || padded > 65535)
                refuse(QStringLiteral("it is damaged."));
            cell.kind = CellKind(kind);
            cell.zeroPaddedWidth = padded;
            if (day != std::numeric_limits<qint64>::min())
                cell.date = QDate::fromJulianDay(day);
            sink.cell(r, c, std::move(cell), text);
            break;
        }
        case ActiveTag: {
            qint32 index = 0;
            s >> index;
            if (s.status() != QDataStream::Ok)
                return false;
            sink.active(index);
            break;
        }
        case EndTag:
            return true;
        default:
            refuse(QStringLiteral("it is damaged."));
        }
    }
}

void stop(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

void setXlsReaderProgram(const QString &path)
{
    readerProgram() = path;
}

void setXlsReaderCrashHandler(std::function<void(const QByteArray &)> handler)
{
    crashHandler() = std::move(handler);
}

std::unique_ptr<Workbook> readXls(const QString &path, const Limits &limits, const SheetSelection &selection)
{
    QString program = readerProgram();
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/amendara-xlsread");
    if (!QFileInfo(program).isExecutable())
        refuse(QStringLiteral("the program that reads .xls workbooks (%1) is missing.").arg(program));
    QStringList arguments { QFileInfo(path).absoluteFilePath(),
                            QString::number(limits.maxRows),
                            QString::number(limits.maxColumns),
                            QString::number(limits.maxCells),
                            QString::number(limits.maxSheets),
                            QString::number(limits.maxMemoryBytes),
                            selection.all          ? QStringLiteral("all")
                                : selection.active ? QStringLiteral("active")
                                                   : QStringLiteral("named") };
    if (!selection.all)
        arguments << selection.names;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    if (!p.waitForStarted())
        refuse(QStringLiteral("the program that reads .xls workbooks cannot be started."));
    p.closeWriteChannel();

    // Whatever the child sends is checked as it arrives and never held beyond the workbook's own budget.
    ChildOutput output(p, clock, limits.maxMemoryBytes);
    BookSink sink(limits);
    bool complete = false;
    try {
        QDataStream stream(&output);
        complete = readStream(stream, sink, limits);
    } catch (...) {
        stop(p);
        throw;
    }
    if (output.timedOut()
        || (p.state() != QProcess::NotRunning
            && !p.waitForFinished(int(std::max<qint64>(1, kTimeoutMs - clock.elapsed()))))) {
        stop(p);
        refuse(QStringLiteral("reading it took too long."));
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        if (crashHandler())
            crashHandler()(p.readAllStandardError());
        refuse(QStringLiteral("it is damaged."));
    }
    if (p.exitCode() == kTooLargeExit || output.tooLarge())
        refuseTooLarge();
    if (p.exitCode() != 0) {
        // The reason is the last line the child wrote; anything before it is no message for the user.
        const QString why
            = QString::fromUtf8(p.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1).left(500);
        refuse(why.isEmpty() ? QStringLiteral("it is damaged.") : why);
    }
    if (!complete)
        refuse(QStringLiteral("it is damaged."));
    return sink.take();
}

int runXlsReader(const QStringList &arguments)
{
    if (arguments.size() < 8) {
        std::fputs("usage: amendara-xlsread FILE MAXROWS MAXCOLUMNS MAXCELLS MAXSHEETS MAXMEMORY all|active|named "
                   "[SHEET...]\n",
                   stderr);
        return 64;
    }
    Limits limits;
    limits.maxRows = arguments[2].toInt();
    limits.maxColumns = arguments[3].toInt();
    limits.maxCells = arguments[4].toLongLong();
    limits.maxSheets = arguments[5].toInt();
    limits.maxMemoryBytes = arguments[6].toLongLong();
    SheetSelection selection;
    selection.all = arguments[7] == QLatin1String("all");
    selection.active = arguments[7] == QLatin1String("active");
    selection.names = arguments.mid(8);
#ifndef AMENDARA_ADDRESS_SANITIZER
    // A backstop under the budget checks: what the compound file library holds comes on top of the budget, but
    // never to more than this.
    const rlim_t room = rlim_t(limits.maxMemoryBytes) * 2 + (rlim_t(1) << 30);
    const rlimit bound { room, room };
    setrlimit(RLIMIT_AS, &bound);
#endif
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    try {
        StreamSink sink(&out);
        readXlsCells(arguments[1], limits, selection, sink);
        sink.end();
        out.close();
        return sink.ok() && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const ReadError &e) {
        if (e.tooLarge)
            return kTooLargeExit;
        std::fputs(("\n" + e.message).toUtf8().constData(), stderr);
        return 2;
    } catch (const std::bad_alloc &) {
        return kTooLargeExit;
    }
}

} // namespace workbook
