// Workbooks are read in a process of their own: a workbook comes from anywhere, and a fault met while reading one
// must only refuse it. The child reads the file and streams what it reads to its standard output as it reads it
// (each text once, cells naming it). The parent builds the workbook from the stream as it arrives, within the same
// bounds and memory budget, so a crash, a hang or a flood of output only refuses the file.
// The child is held by the kernel to a memory and a processor time ceiling set from the file's size: a shape of
// workbook that costs more than its size allows, named or not, is refused at the ceiling.

#include "xlssink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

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

constexpr quint32 kMagic = 0x584c5334; // "XLS4"
// The child's exit codes past a bound: the memory budget, the memory ceiling, the processor time ceiling.
constexpr int kTooLargeExit = 3;
constexpr int kNoMemoryExit = 4;
constexpr int kTooLongExit = 5;
enum class Format { Xls, Xlsx };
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

// The stream is the one QDataStream writes at its default settings (big-endian; a text is its byte count, or
// 0xffffffff for no text, then UTF-16; a bool is one byte), encoded and decoded by hand: a cell is ten fields, and
// a device call for each of them costs more than reading the cell did.
constexpr quint32 kNoText = 0xffffffffu;
constexpr qsizetype kBlock = 64 * 1024;
// A cell after its tag: row, column, kind, number, day, text, padded width, percent, shown with text.
constexpr qsizetype kCellBytes = 4 + 4 + 1 + 8 + 8 + 4 + 4 + 1 + 1;

// The child's side: what is read goes out in blocks as it comes, nothing else is kept. The parent never answers,
// so nothing waits on a block held back; the last goes out at the end.
class StreamSink : public XlsSink
{
public:
    explicit StreamSink(QIODevice *out)
        : m_out(out)
    {
        put(kMagic);
    }
    void sheet(const QString &name, bool cellsRead) override
    {
        put(quint8(SheetTag));
        put(name);
        put(quint8(cellsRead));
        sent();
    }
    void text(qint32 index, const QString &text) override
    {
        put(quint8(TextTag));
        put(index);
        put(text);
        sent();
    }
    void cell(int row, int column, Cell cell, qint32 text) override
    {
        // A cell is the most frequent record by far: its fields go into room taken once.
        char *at = room(1 + kCellBytes);
        at = store(at, quint8(CellTag));
        at = store(at, qint32(row));
        at = store(at, qint32(column));
        at = store(at, quint8(cell.kind));
        at = store(at, std::bit_cast<quint64>(cell.number));
        at = store(at, qint64(cell.date.isValid() ? cell.date.toJulianDay() : std::numeric_limits<qint64>::min()));
        at = store(at, text);
        at = store(at, qint32(cell.zeroPaddedWidth));
        at = store(at, quint8(cell.percent));
        store(at, quint8(cell.shownWithText));
        sent();
    }
    void active(int index) override
    {
        put(quint8(ActiveTag));
        put(qint32(index));
        sent();
    }
    void end()
    {
        put(quint8(EndTag));
        flush();
    }
    bool ok() const { return m_ok; }

private:
    // Room for `n` more bytes at the buffer's end; a text longer than a block grows it.
    char *room(qsizetype n)
    {
        if (m_size + n > m_buffer.size())
            m_buffer.resize(std::max(m_buffer.size() * 2, m_size + n));
        char *at = m_buffer.data() + m_size;
        m_size += n;
        return at;
    }
    template<typename T> static char *store(char *at, T value)
    {
        qToBigEndian(value, at);
        return at + sizeof value;
    }
    template<typename T> void put(T value) { qToBigEndian(value, room(sizeof value)); }
    void put(const QString &text)
    {
        if (text.isNull()) {
            put(kNoText);
            return;
        }
        put(quint32(text.size() * 2));
        qToBigEndian<char16_t>(text.utf16(), text.size(), room(text.size() * 2));
    }
    void sent()
    {
        if (m_size >= kBlock)
            flush();
    }
    void flush()
    {
        if (m_size > 0 && m_out->write(m_buffer.constData(), m_size) != m_size)
            m_ok = false;
        m_size = 0;
    }

    QIODevice *m_out;
    QByteArray m_buffer { kBlock + 256, Qt::Uninitialized };
    qsizetype m_size = 0; // bytes of the buffer not yet written
    bool m_ok = true;
};

// The parent's side of the child's standard output, read in blocks: a field waits for the child, up to the
// deadline, and the stream stops past `cap` bytes. A field the stream ends inside fails; nothing is read past
// what came.
class ChildOutput
{
public:
    ChildOutput(QProcess &process, const QElapsedTimer &clock, qint64 deadlineMs, qint64 cap)
        : m_process(process)
        , m_clock(clock)
        , m_deadlineMs(deadlineMs)
        , m_cap(cap)
        , m_buffer(kBlock, Qt::Uninitialized)
    {
    }
    bool timedOut() const { return m_timedOut; }
    bool tooLarge() const { return m_tooLarge; }

    // The next `n` bytes (fewer than a block), or null when the stream stops before them.
    const char *fields(qsizetype n) { return take(n) ? m_buffer.constData() + m_at - n : nullptr; }
    template<typename T> bool get(T &value)
    {
        if (!take(sizeof(T)))
            return false;
        value = qFromBigEndian<T>(m_buffer.constData() + m_at - sizeof(T));
        return true;
    }
    bool get(bool &value)
    {
        quint8 byte = 0;
        if (!get(byte))
            return false;
        value = byte != 0;
        return true;
    }
    bool get(double &value)
    {
        quint64 bits = 0;
        if (!get(bits))
            return false;
        value = std::bit_cast<double>(bits);
        return true;
    }
    bool get(QString &text)
    {
        quint32 bytes = 0;
        if (!get(bytes))
            return false;
        if (bytes == kNoText) {
            text = QString();
            return true;
        }
        if (bytes % 2 != 0)
            return false;
        // Held as it comes, a megabyte at a time: a length is only a claim until its bytes are there.
        const qsizetype length = qsizetype(bytes / 2);
        text = QStringLiteral(""); // an empty text, not none
        while (text.size() < length) {
            const qsizetype from = text.size();
            text.resize(std::min<qsizetype>(length, from + (1 << 20)));
            char *to = reinterpret_cast<char *>(text.data() + from);
            qsizetype left = (text.size() - from) * 2;
            while (left > 0) {
                if (m_at == m_end && !fill(1))
                    return false;
                const qsizetype n = std::min(left, m_end - m_at);
                std::memcpy(to, m_buffer.constData() + m_at, size_t(n));
                m_at += n;
                m_used += n;
                to += n;
                left -= n;
            }
        }
        qFromBigEndian<char16_t>(text.utf16(), text.size(), text.data());
        return true;
    }

private:
    // Consumes `n` bytes (fewer than a block) from the buffer, filling it first if they have not all come.
    bool take(qsizetype n)
    {
        if (m_end - m_at < n && !fill(n))
            return false;
        if (m_used + n >= m_cap) {
            m_tooLarge = true;
            return false;
        }
        m_at += n;
        m_used += n;
        return true;
    }
    // Waits until at least `n` bytes are buffered or the child's output ended; reads no more than the cap allows.
    bool fill(qsizetype n)
    {
        if (m_at > 0) {
            std::memmove(m_buffer.data(), m_buffer.constData() + m_at, size_t(m_end - m_at));
            m_end -= m_at;
            m_at = 0;
        }
        while (m_end < n) {
            const qint64 room = std::min<qint64>(m_buffer.size() - m_end, m_cap - m_used - m_end);
            if (room <= 0) {
                m_tooLarge = true;
                return false;
            }
            if (m_process.bytesAvailable() == 0) {
                const qint64 left = m_deadlineMs - m_clock.elapsed();
                if (left <= 0) {
                    m_timedOut = true;
                    return false;
                }
                if (!m_process.waitForReadyRead(int(std::min<qint64>(left, INT_MAX)))
                    && m_process.bytesAvailable() == 0) {
                    if (m_process.state() == QProcess::NotRunning)
                        return false;
                    continue; // the deadline is checked above
                }
            }
            const qint64 got = m_process.read(m_buffer.data() + m_end, room);
            if (got < 0)
                return false;
            m_end += got;
        }
        return true;
    }

    QProcess &m_process;
    const QElapsedTimer &m_clock;
    qint64 m_deadlineMs;
    qint64 m_cap;
    qint64 m_used = 0; // bytes of the stream decoded so far
    QByteArray m_buffer;
    qsizetype m_at = 0; // next byte to decode
    qsizetype m_end = 0; // end of the bytes read
    bool m_timedOut = false;
    bool m_tooLarge = false;
};

template<typename T> T next(const char *&at)
{
    const T value = qFromBigEndian<T>(at);
    at += sizeof(T);
    return value;
}

// Feeds the stream into the sink; false when it ends before its end mark or is not the child's stream.
bool readStream(ChildOutput &s, BookSink &sink, const Limits &limits)
{
    quint32 magic = 0;
    if (!s.get(magic) || magic != kMagic)
        return false;
    int sheets = 0;
    for (;;) {
        quint8 tag = 0;
        if (!s.get(tag))
            return false;
        switch (tag) {
        case SheetTag: {
            QString name;
            bool read = false;
            if (!s.get(name) || !s.get(read))
                return false;
            if (++sheets > limits.maxSheets)
                refuse(QStringLiteral("it is damaged."));
            sink.sheet(name, read);
            break;
        }
        case TextTag: {
            qint32 index = 0;
            QString text;
            if (!s.get(index) || !s.get(text))
                return false;
            sink.text(index, text);
            break;
        }
        case CellTag: {
            const char *at = s.fields(kCellBytes);
            if (!at)
                return false;
            const auto r = next<qint32>(at), c = next<qint32>(at);
            const auto kind = next<quint8>(at);
            Cell cell;
            cell.number = std::bit_cast<double>(next<quint64>(at));
            const auto day = next<qint64>(at);
            const auto text = next<qint32>(at), padded = next<qint32>(at);
            cell.percent = next<quint8>(at) != 0;
            cell.shownWithText = next<quint8>(at) != 0;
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
            if (!s.get(index))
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

// The ceilings of a file's read. What the reader process holds beside the stream is its shared strings (an
// .xls's at most the file's size; an .xlsx's part packs to a tenth of itself or less) and an index for each cell
// of the sheet being read that shows one; never more than twice the budget and a gigabyte, as
// the budget's own accounting refuses a plain workbook before then. The time is generous beside what a plain
// workbook takes (a second for tens of megabytes of .xls, a few megabytes of .xlsx).
struct Ceilings
{
    qint64 memoryBytes;
    int seconds;
};

Ceilings ceilingsOf(const QString &path, Format format, const Limits &limits)
{
    constexpr qint64 kMiB = 1 << 20;
    const qint64 size = std::max<qint64>(0, QFileInfo(path).size());
    const qint64 perByte = format == Format::Xlsx ? 128 : 8;
    const qint64 most = 2 * limits.maxMemoryBytes + 1024 * kMiB;
    const qint64 memory = limits.readerMemoryBytes > 0
        ? limits.readerMemoryBytes
        : std::min(most, std::max(256 * kMiB, perByte * std::min<qint64>(size, most)));
    const int seconds
        = limits.readerSeconds > 0 ? limits.readerSeconds : int(30 + std::min<qint64>(size, 1LL << 40) / kMiB);
    return { memory, seconds };
}

// What the user is told at a ceiling: which one, and what to do.
QString ceilingMessage(bool memory, Format format)
{
    const QString other = format == Format::Xls ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
    return (memory ? QStringLiteral("reading it needs more memory than a workbook of its size may take")
                   : QStringLiteral("reading it takes longer than a workbook of its size may take"))
        + QStringLiteral(": save it again in the spreadsheet program, or save it as %1, or split it.").arg(other);
}

std::unique_ptr<Workbook> readIsolated(const QString &path, Format format, const Limits &limits,
                                       const SheetSelection &selection)
{
    QString program = readerProgram();
    if (program.isEmpty()) {
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/amendara-xlsread");
#ifdef AMENDARA_READER_IN_BUILD
        if (!QFileInfo(program).isExecutable())
            program = QStringLiteral(AMENDARA_READER_IN_BUILD);
#endif
    }
    if (!QFileInfo(program).isExecutable())
        refuse(QStringLiteral("the program that reads workbooks (%1) is missing.").arg(program));
    const Ceilings ceilings = ceilingsOf(path, format, limits);
    QStringList arguments { QFileInfo(path).absoluteFilePath(),
                            format == Format::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx"),
                            QString::number(limits.maxRows),
                            QString::number(limits.maxColumns),
                            QString::number(limits.maxCells),
                            QString::number(limits.maxSheets),
                            QString::number(limits.maxMemoryBytes),
                            QString::number(limits.maxFileBytes),
                            QString::number(limits.maxUnpackedBytes),
                            QString::number(limits.maxTokenBytes),
                            QString::number(ceilings.memoryBytes),
                            QString::number(ceilings.seconds),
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
        refuse(QStringLiteral("the program that reads workbooks cannot be started."));
    p.closeWriteChannel();

    // The processor time ceiling ends the child; the wall clock is the backstop for one that waits on something.
    const qint64 deadlineMs = std::max<qint64>(120000, 2000LL * ceilings.seconds);
    // Whatever the child sends is checked as it arrives and never held beyond the workbook's own budget.
    ChildOutput output(p, clock, deadlineMs, limits.maxMemoryBytes);
    BookSink sink(limits, format == Format::Xls);
    bool complete = false;
    try {
        complete = readStream(output, sink, limits);
    } catch (...) {
        stop(p);
        throw;
    }
    if (output.timedOut()
        || (p.state() != QProcess::NotRunning
            && !p.waitForFinished(int(std::clamp<qint64>(deadlineMs - clock.elapsed(), 1, INT_MAX))))) {
        stop(p);
        refuse(ceilingMessage(false, format));
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        const QByteArray errors = p.readAllStandardError();
        // Past the processor time ceiling the kernel sends SIGXCPU (the child's handler exits, this is its
        // backstop); an allocation that fails inside glib aborts, saying so.
        if (p.exitCode() == SIGXCPU)
            refuse(ceilingMessage(false, format));
        if (p.exitCode() == SIGABRT && errors.contains("failed to allocate"))
            refuse(ceilingMessage(true, format));
        if (crashHandler())
            crashHandler()(errors);
        refuse(QStringLiteral("it is damaged."));
    }
    if (p.exitCode() == kTooLargeExit || output.tooLarge())
        refuseTooLarge();
    if (p.exitCode() == kNoMemoryExit || p.exitCode() == kTooLongExit)
        refuse(ceilingMessage(p.exitCode() == kNoMemoryExit, format));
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

extern "C" void onProcessorCeiling(int)
{
    _exit(kTooLongExit);
}

// The child's ceilings: the memory it may take past what it holds now (not under AddressSanitizer, which maps
// terabytes of shadow), and the processor time, past which SIGXCPU ends it with its own exit code (and SIGKILL
// two seconds later if that cannot run).
void holdTo(qint64 memoryBytes, int seconds)
{
#ifndef AMENDARA_ADDRESS_SANITIZER
    qint64 data = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmData:"))
                data = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    const rlim_t room = rlim_t(data + memoryBytes);
    const rlimit memory { room, room };
    setrlimit(RLIMIT_DATA, &memory);
#else
    Q_UNUSED(memoryBytes);
#endif
    struct sigaction action
    {
    };
    action.sa_handler = onProcessorCeiling;
    sigaction(SIGXCPU, &action, nullptr);
    const rlimit time { rlim_t(seconds), rlim_t(seconds) + 2 };
    setrlimit(RLIMIT_CPU, &time);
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
    return readIsolated(path, Format::Xls, limits, selection);
}

std::unique_ptr<Workbook> readXlsxIsolated(const QString &path, const Limits &limits, const SheetSelection &selection)
{
    return readIsolated(path, Format::Xlsx, limits, selection);
}

int runXlsReader(const QStringList &arguments)
{
    if (arguments.size() < 14 || (arguments[2] != QLatin1String("xls") && arguments[2] != QLatin1String("xlsx"))) {
        std::fputs("usage: amendara-xlsread FILE xls|xlsx MAXROWS MAXCOLUMNS MAXCELLS MAXSHEETS MAXMEMORY MAXFILE "
                   "MAXUNPACKED MAXTOKEN MEMORYCEILING SECONDS all|active|named [SHEET...]\n",
                   stderr);
        return 64;
    }
    Limits limits;
    limits.maxRows = arguments[3].toInt();
    limits.maxColumns = arguments[4].toInt();
    limits.maxCells = arguments[5].toLongLong();
    limits.maxSheets = arguments[6].toInt();
    limits.maxMemoryBytes = arguments[7].toLongLong();
    limits.maxFileBytes = arguments[8].toLongLong();
    limits.maxUnpackedBytes = arguments[9].toLongLong();
    limits.maxTokenBytes = arguments[10].toLongLong();
    SheetSelection selection;
    selection.all = arguments[13] == QLatin1String("all");
    selection.active = arguments[13] == QLatin1String("active");
    selection.names = arguments.mid(14);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    holdTo(arguments[11].toLongLong(), std::max(1, arguments[12].toInt()));
    try {
        StreamSink sink(&out);
        if (arguments[2] == QLatin1String("xls"))
            readXlsCells(arguments[1], limits, selection, sink);
        else
            readXlsxCells(arguments[1], limits, selection, sink);
        sink.end();
        out.close();
        return sink.ok() && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const ReadError &e) {
        if (e.tooLarge)
            return kTooLargeExit;
        std::fputs(("\n" + e.message).toUtf8().constData(), stderr);
        return 2;
    } catch (const std::bad_alloc &) {
        return kNoMemoryExit;
    }
}

} // namespace workbook
