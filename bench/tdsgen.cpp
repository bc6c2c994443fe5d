// Writes large synthetic consolidated statement files for the load benchmark. Every TAN, PAN and name is made
// up; the values are deterministic, so two runs write the same bytes.
//
//   tdsgen deductees OUT.tds [ROWS=1000000] [CHALLANS=100]   a Form 26Q statement of 2023-24, quarter Q2
//   tdsgen salaries  OUT.tds [ROWS=100000]                    a Form 24Q statement of 2023-24, quarter Q4,
//                                                             each salary record with 2 S16 and 3 C6A records
//
// With --realistic (anywhere after the kind) the rows look like a real statement's rather than a counter's:
// names drawn from common first and last names and PANs in no order, amounts spread over four orders of
// magnitude in no order, and in the deductee rows 6% PANs unknown to the department and 1% rows reported in
// Form 26A ("F"). Index builds and sorts cost on such data what they cost on a real statement.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Collects records in memory and writes them to the file in large blocks. One instance stands for
// one file: the line number runs on through every record type, so the records must be written in
// file order.
class Writer
{
public:
    explicit Writer(const QString &path)
        : m_file(path)
    {
        // Truncate drops what an earlier run left, so a shorter new file keeps no old tail. On
        // failure the program ends here with status 1, before any record is made.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
    }
    ~Writer()
    {
        // The last records, usually less than a full block, are still in the buffer and reach the
        // file only here, so this must come before the close.
        flush();
        m_file.close();
    }

    // One record of `count` fields; `fields` sets field n (from 3 on) to the text given.
    void record(const char *type, int count, std::initializer_list<std::pair<int, QByteArray>> fields)
    {
        // Every field starts empty, so a caller names just the ones it fills. n counts from 1 and
        // must not exceed count, because the index below is unchecked; 1 and 2 would overwrite the
        // line number and the type.
        std::vector<QByteArray> values(static_cast<size_t>(count));
        values[0] = QByteArray::number(++m_lineNo);
        values[1] = type;
        for (const auto &[n, text] : fields)
            values[size_t(n - 1)] = text;
        for (int i = 0; i < count; ++i) {
            // The separator goes between fields, so a record has count - 1 of them however few
            // fields are set. An unset last field leaves a closing '^': a C6A record without field
            // 9 ends in "180000.00^".
            if (i > 0)
                m_buffer += '^';
            m_buffer += values[size_t(i)];
        }
        m_buffer += "\r\n";
        // Checked after a whole record, so the buffer passes 1 MiB by less than one record and
        // memory stays flat for any number of rows.
        if (m_buffer.size() > (1 << 20))
            flush();
    }
    qint64 lines() const { return m_lineNo; }

private:
    void flush()
    {
        m_file.write(m_buffer);
        // Without this the next flush would write the same records again.
        m_buffer.clear();
    }
    QFile m_file;
    QByteArray m_buffer;
    qint64 m_lineNo = 0;
};

// Set by main before a generator starts. While it is false nothing is drawn from g_random and
// every value follows from the row number.
bool g_realistic = false;

// A deterministic stream of random numbers (splitmix64): the same file on every run.
class Random
{
public:
    quint64 next()
    {
        // The state moves by a fixed odd step, wrapping at 64 bits, and the lines below only
        // scramble a copy of it; so the sequence depends on the starting state alone.
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above zero. The remainder is taken unsigned, so a draw with its
    // top bit set does not turn negative and can index an array.
    qint64 below(qint64 n) { return qint64(next() % quint64(n)); }
    // Rupees from 100 to 10,00,000, as many of each order of magnitude (real payments are skewed so).
    qint64 rupees() { return qint64(std::pow(10.0, 2.0 + 4.0 * double(next() >> 11) / double(1ULL << 53))); }

private:
    // A fixed seed. Another value, or one taken from the clock, would change every file written
    // with --realistic.
    quint64 m_state = 20231015;
};

// One stream shared by names, PANs and amounts. Adding, removing or reordering a draw anywhere
// shifts all the values after it, and so the bytes of the file.
Random g_random;

QByteArray realisticName()
{
    static const char *const first[]
        = { "AARTI",  "ABDUL",    "AMIT",   "ANAND",  "ANITA",   "ARJUN",  "ASHOK",  "DEEPA",   "DINESH", "FARHAN",
            "GEETA",  "GURPREET", "HARISH", "IMRAN",  "JAYA",    "KAVITA", "KIRAN",  "LAKSHMI", "MAHESH", "MANOJ",
            "MEENA",  "MOHAN",    "NEHA",   "NITIN",  "PRAKASH", "PRIYA",  "RAJESH", "RAVI",    "REKHA",  "SANJAY",
            "SARITA", "SHALINI",  "SUNIL",  "SURESH", "SWATI",   "USHA",   "VIJAY",  "VINOD",   "YASH",   "ZEENAT" };
    static const char *const last[]
        = { "AGARWAL", "BANERJEE", "BHAT",   "CHOUDHARY", "DAS",   "DESAI",   "GUPTA",       "IYER",
            "JAIN",    "JOSHI",    "KAPOOR", "KHAN",      "KUMAR", "MEHTA",   "MENON",       "MISHRA",
            "NAIR",    "PATEL",    "PILLAI", "RAO",       "REDDY", "SAXENA",  "SHAH",        "SHARMA",
            "SINGH",   "SINHA",    "TIWARI", "VERMA",     "YADAV", "TRADERS", "ENTERPRISES", "AND SONS" };
    // The draws are first name, whether there is an initial (one name in three), the initial
    // itself, then last name. Names repeat freely in a large file.
    QByteArray name = first[g_random.below(std::size(first))];
    if (g_random.below(3) == 0)
        name += ' ' + QByteArray(1, char('A' + g_random.below(26)));
    return name + ' ' + last[g_random.below(std::size(last))];
}

// Integer arithmetic keeps the text exact: 123456 gives "1234.56" and 5 gives "0.05", thanks to
// the padding. The amount must not be negative, or the sign would also show up after the point.
QByteArray amount(qint64 paise)
{
    return QByteArray::number(paise / 100) + '.' + QByteArray::number(paise % 100).rightJustified(2, '0');
}

// A made-up PAN of the right shape: five letters, four digits, a letter; the fourth letter P (a person).
QByteArray pan(qint64 n)
{
    // The third letter stays A; the others and the digits come from n, which must not be negative.
    // For n = 1000: 1000 % 26 = 12 gives M, 38 % 26 = 12 gives M, 1000 / 676 = 1 gives B, the
    // digits are 1000 and 142 % 26 = 12 gives M, so MMAPB1000M. The three varying letters before
    // the digits repeat every 17,576 and the digits every 10,000, so no PAN comes twice among the
    // first 21,970,000 numbers.
    QByteArray p = "AAAPA0000A";
    p[0] = char('A' + n % 26);
    p[1] = char('A' + (n / 26) % 26);
    p[4] = char('A' + (n / 676) % 26);
    const QByteArray digits = QByteArray::number(n % 10000).rightJustified(4, '0');
    p.replace(5, 4, digits);
    p[9] = char('A' + (n / 7) % 26);
    return p;
}

void headers(Writer &w, const char *form, const char *quarter)
{
    w.record("FH", 18,
             { { 3, "NS1" },
               { 4, "R" },
               { 5, "15102023" },
               { 6, "1" },
               { 7, "D" },
               { 8, "BNCH00000B" },
               { 9, "1" },
               { 12, "FVU8.7" },
               { 15, "BENCH" } });
    w.record("BH", 71,
             { { 3, "1" },
               { 5, form },
               { 8, "200000000000001" },
               { 9, "000000000000000" },
               { 13, "BNCH00000B" },
               { 14, "101" },
               { 15, "AAACB0000B" },
               { 17, "202324" },
               { 18, quarter },
               { 19, "BENCHMARK DEDUCTOR" },
               { 21, "1 BENCH ROAD" },
               { 26, "27" },
               { 27, "400001" },
               { 32, "K" },
               { 33, "BENCH PERSON" },
               { 43, "1" },
               { 48, "9000000000" } });
}

// Field 5 announces how many DD records belong to this challan, so the caller must write exactly
// that many right after it. The total is in paise and fills three fields alike.
void challan(Writer &w, int serial, qint64 totalPaise, int rows)
{
    const QByteArray total = amount(totalPaise);
    w.record("CD", 42,
             { { 3, "1" },
               { 4, QByteArray::number(serial) },
               { 5, QByteArray::number(rows) },
               { 6, "N" },
               { 8, QByteArray::number(rows + 1) },
               { 9, "F" },
               { 12, QByteArray::number(10000 + serial) },
               { 16, "0510308" },
               { 18, "07072023" },
               { 22, total },
               { 23, "0.00" },
               { 24, "0.00" },
               { 25, "0.00" },
               { 26, "0.00" },
               { 27, total },
               { 29, total },
               { 34, "0.00" },
               { 35, "0.00" },
               { 36, "0" },
               { 37, "N" },
               { 38, "0.00" },
               { 40, "0.00" },
               { 41, "200" } });
}

void deductees(const QString &path, qint64 rows, int challans)
{
    Writer w(path);
    headers(w, "26Q", "Q2");
    qint64 n = 0;
    for (int c = 1; c <= challans; ++c) {
        // The remainder goes to the first challans, one row each: 10 rows in 4 challans make 3, 3,
        // 2 and 2. The sum is always the number of rows asked for.
        const qint64 inChallan = rows / challans + (c <= rows % challans ? 1 : 0);
        // 1000 paise a row matches the 10.00 of tax on a plain row: 10,000 rows make 100000.00.
        challan(w, c, inChallan * 1000, int(inChallan));
        // r starts again at 1 in each challan, while n runs on through the file and keeps the
        // plain names and PANs distinct from one challan to the next.
        for (qint64 r = 1; r <= inChallan; ++r, ++n) {
            // Stays between 100000 and 999999. The multiplier shares no factor with 900000, so
            // amounts jump about and repeat only after 900,000 rows.
            qint64 paid = 100000 + (n * 7919) % 900000; // rupees
            QByteArray name = "PAYEE " + QByteArray::number(n).rightJustified(7, '0'), panText = pan(n);
            QByteArray tax = "10.00", mode = "O", known = "Y";
            if (g_realistic) {
                paid = g_random.rupees();
                name = realisticName();
                panText = pan(g_random.below(26LL * 26 * 26 * 10000));
                // The rupee figure is read as paise, which divides it by 100: 2500 rupees paid
                // give "25.00".
                tax = amount(paid); // 1%
                // One draw decides both marks: 0 to 5 make the PAN unknown and 99 makes the row
                // "F", so no row is both.
                const qint64 dice = g_random.below(100);
                known = dice < 6 ? "N" : "Y";
                mode = dice == 99 ? "F" : "O";
            }
            w.record("DD", 52,
                     { { 3, "1" },
                       { 4, QByteArray::number(c) },
                       { 5, QByteArray::number(r) },
                       { 6, mode },
                       { 8, n % 5 == 0 ? "01" : "02" },
                       { 10, panText },
                       { 13, name },
                       { 14, tax },
                       { 15, "0.00" },
                       { 16, "0.00" },
                       { 17, tax },
                       { 19, tax },
                       { 22, amount(paid * 100) },
                       { 23, "01072023" },
                       { 24, "01072023" },
                       { 26, "1.0000" },
                       { 31, known },
                       { 32, "0" },
                       { 34, "94C" } });
        }
    }
    // The count comes from the records made; the last block is written when w is destroyed, after
    // this message.
    std::printf("%s: %lld lines, %lld deductee rows in %d challans\n", qPrintable(path), w.lines(), rows, challans);
}

void salaries(const QString &path, qint64 rows)
{
    Writer w(path);
    headers(w, "24Q", "Q4");
    // These 1,000 deductee rows are the same for any ROWS, which sets only the number of salary
    // records. The default of 100,000 gives 2 + 10 + 1,000 + 600,000 = 601,012 lines.
    const int challans = 10, perChallan = 100;
    for (int c = 1; c <= challans; ++c) {
        // In paise: 100 rows of 1000.00 make 100000.00.
        challan(w, c, perChallan * 100000, perChallan);
        for (int r = 1; r <= perChallan; ++r) {
            // Runs from 101 to 1100 without a gap, so in a plain file salary records 101 to 1100
            // carry the same PANs as these rows.
            const qint64 n = qint64(c) * perChallan + r;
            w.record("DD", 46,
                     { { 3, "1" },
                       { 4, QByteArray::number(c) },
                       { 5, QByteArray::number(r) },
                       { 6, "O" },
                       { 7, QByteArray::number(r) },
                       { 8, "02" },
                       { 10, pan(n) },
                       { 13, "EMPLOYEE" },
                       { 14, "1000.00" },
                       { 17, "1000.00" },
                       { 19, "1000.00" },
                       { 22, "50000.00" },
                       { 23, "31012024" },
                       { 24, "31012024" },
                       { 31, "Y" },
                       { 32, "0" },
                       { 34, "92B" } });
        }
    }
    for (qint64 n = 1; n <= rows; ++n) {
        // Plain values run from 600000 to 1499999 rupees, record 1 having 600001.00. Realistic
        // ones start at 250500. The factor 100 turns either into paise.
        const QByteArray gross = amount((g_realistic ? 250000 + g_random.rupees() * 5 : 600000 + n % 900000) * 100);
        const QByteArray number = QByteArray::number(n);
        // A braced list is evaluated from left to right, so the PAN is drawn before the name with
        // any compiler. The tax figures are fixed and do not follow gross; they agree with each
        // other: 12000.00 + 480.00 = 12480.00.
        w.record("SD", 81,
                 { { 3, "1" },
                   { 4, number },
                   { 5, "A" },
                   { 7, g_realistic ? pan(g_random.below(26LL * 26 * 26 * 10000)) : pan(n) },
                   { 9, g_realistic ? realisticName() : "EMPLOYEE " + number },
                   { 10, "OTHERS" },
                   { 11, "01042023" },
                   { 12, "31032024" },
                   { 13, gross },
                   { 16, gross },
                   { 17, gross },
                   { 18, "0.00" },
                   { 19, gross },
                   { 22, "150000.00" },
                   { 23, gross },
                   { 24, "12000.00" },
                   { 25, "0.00" },
                   { 26, "480.00" },
                   { 27, "0.00" },
                   { 28, "12480.00" },
                   { 29, "12480.00" },
                   { 30, "0.00" },
                   { 31, "Y" },
                   { 32, "0" },
                   { 35, gross },
                   { 36, "0.00" },
                   { 37, "12480.00" },
                   { 38, "0.00" },
                   { 39, "N" },
                   { 61, "" },
                   { 68, gross },
                   { 69, "0.00" },
                   { 70, "0.00" },
                   { 75, "0.00" },
                   { 77, "0.00" },
                   { 78, "0.00" },
                   { 79, "0.00" } });
        // Field 4 repeats the number of the salary record above and ties the section records to
        // it; field 5 counts from 1 within each type.
        w.record("S16", 7, { { 3, "1" }, { 4, number }, { 5, "1" }, { 6, "16(ia)" }, { 7, "50000.00" } });
        w.record("S16", 7, { { 3, "1" }, { 4, number }, { 5, "2" }, { 6, "16(iii)" }, { 7, "2500.00" } });
        w.record("C6A", 9,
                 { { 3, "1" }, { 4, number }, { 5, "1" }, { 6, "80C" }, { 7, "150000.00" }, { 8, "180000.00" } });
        w.record("C6A", 9,
                 { { 3, "1" }, { 4, number }, { 5, "2" }, { 6, "80D" }, { 7, "25000.00" }, { 8, "25000.00" } });
        w.record("C6A", 9,
                 { { 3, "1" },
                   { 4, number },
                   { 5, "3" },
                   { 6, "80G" },
                   { 7, "1000.00" },
                   { 8, "2000.00" },
                   { 9, "1000.00" } });
    }
    std::printf("%s: %lld lines, %lld salary records with 5 section records each\n", qPrintable(path), w.lines(), rows);
}

} // namespace

int main(int argc, char **argv)
{
    // Starts at 2 because argv[1] is the kind.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--realistic") == 0) {
            g_realistic = true;
            // Closes the gap so that the positions read below hold wherever the option stood:
            // "deductees --realistic a.tds 500" becomes "deductees a.tds 500".
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    // Tested after the option is taken out, since "deductees --realistic" would otherwise pass
    // with no output file.
    if (argc < 3) {
        std::fprintf(stderr, "usage: tdsgen deductees|salaries OUT.tds [ROWS] [CHALLANS] [--realistic]\n");
        return 2;
    }
    const QByteArray kind = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The file is opened inside the generators, so an unknown kind ends with status 2 and leaves
    // an existing file as it was.
    if (kind == "deductees")
        deductees(out, argc > 3 ? std::atoll(argv[3]) : 1000000, argc > 4 ? std::atoi(argv[4]) : 100);
    else if (kind == "salaries")
        salaries(out, argc > 3 ? std::atoll(argv[3]) : 100000);
    else
        return 2;
    return 0;
}
