// "Export for Modify": the submitted rows of the selected challan written to a new workbook where the user
// chooses, read back by the workbook reader: the columns, identifiers kept as text, an empty amount as 0 in its
// column and in the total, the rows added in the correction left out, the file readable by its user alone and
// nothing left in the program folder.

#include "deducteefixture.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "statementfixture.h"
#include "testmain.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using namespace amendara;
using namespace deducteetest;
namespace ui = platform::ui;

namespace {

// Runs one export from database rows to finished workbook: it fills the statement tables, presses
// the export button on a real screen, then reads the file back and compares its cells. Amounts are
// stored as whole numbers with 10000 to the rupee, so 1000 * Rs must come out as 1000. The file
// dialog and the shell are switched to test mode, which supplies the file name and records what
// would be opened. The database and the shell mode are set up once for the class, while the dialog
// mode is on only around the click.
constexpr qint64 Rs = 10000;

// Names are sorted so that two listings can be compared directly. Only file names are seen, not
// changed contents or subfolders.
QStringList programFolderFiles()
{
    return QDir(platform::ProgramFolder::path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestDeducteeExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        openStatement();
        platform::shell::testing::enable();
    }
    void cleanupTestCase()
    {
        platform::shell::testing::disable();
        gDb.close();
    }

    void exportsTheSubmittedRows()
    {
        // The row counts and the total below hold only if the tables start empty.
        clearStatement();
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 5000 * Rs }, { "NilChln", "N" } });
        addChallan(QStringLiteral("2"), { { "TdsCd", "94C" }, { "TdsAmt", 5000 * Rs }, { "NilChln", "N" } });
        const auto tran = [](int serial, const char *docNo, Row more) {
            Row row { { "Period", "1" },      { "DDSrNo", serial },      { "DocNo", docNo },
                      { "Glcd", 1 },          { "PartyName", "PAYEE" },  { "Pan", "ABCPE1234F" },
                      { "PanRef", "0012" },   { "DocAmt", 10000 * Rs },  { "GrossAmt", 1000 * Rs },
                      { "SurAmt", 100 * Rs }, { "EduCess", 33 * Rs },    { "TdsAmt", 1133 * Rs },
                      { "TdsRate", 10.0 },    { "DocDt", "2023-07-10" }, { "DedDt", "2023-07-11" },
                      { "Section", "94C" },   { "CertNo", "0000012345" } };
            // insert() replaces the value of a key already there, so a caller names only what
            // differs. Passing QVariant() turns a default amount into an empty one.
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                row.insert(it.key(), it.value());
            insertRow(QStringLiteral("Tran"), row);
        };
        tran(1, "11", {});
        tran(2, "12", { { "SurAmt", QVariant() }, { "TdsAmt", QVariant() }, { "SplSection", "A" } });
        tran(3, "13", {});
        // The correction sets the gross amount to 1, yet the file must still show the submitted
        // 1000.
        insertRow(QStringLiteral("RTran"),
                  { { "Period", "1" }, { "DDSrNo", 2 }, { "DocNo", "12" }, { "Mode", "U" }, { "GrossAmt", 1 * Rs } });
        // Mode A marks the third row as added in the correction, so it must be missing from the
        // file although it has a Tran row.
        insertRow(QStringLiteral("RTran"), { { "Period", "1" }, { "DDSrNo", 3 }, { "DocNo", "13" }, { "Mode", "A" } });
        // This row belongs to the second challan and must stay out, since the first is the one
        // selected.
        insertRow(QStringLiteral("Tran"), { { "Period", "2" }, { "DDSrNo", 1 }, { "DocNo", "21" }, { "Glcd", 1 } });

        auto screen = showScreen();
        // Listed after the screen is open, so that the comparison covers the export alone.
        const QStringList before = programFolderFiles();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows"));
        ui::testing::enable();
        ui::testing::setNextFileName(path);
        // The slot is called by name, so renaming it still compiles and shows up only when the
        // checks below fail.
        QMetaObject::invokeMethod(screen.get(), "cmdExport_Click");
        ui::testing::disable();
        QVERIFY(!child<QPushButton>(screen.get(), QStringLiteral("cmdExport"))->isVisible());

        // The name was given without an ending, and the export has to add it.
        const QString written = path + QStringLiteral(".xlsx");
        const QList<platform::shell::testing::Call> calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().target, written);
        // Masking leaves just the group and other bits that must be off, and the result must be no
        // permission at all.
        QCOMPARE(QFileInfo(written).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(programFolderFiles(), before);

        QString error;
        const auto book = workbook::Workbook::open(written, &error);
        QVERIFY2(book, qPrintable(error));
        const workbook::Sheet &sheet = book->sheet(0);
        QCOMPARE(sheet.rowCount(), 3); // headings and the two submitted rows
        QCOMPARE(sheet.text(1, 1), QStringLiteral("Deductee Sr. No."));
        QCOMPARE(sheet.text(1, 23), QStringLiteral("Total Tax"));
        const QStringList first { "1",    "1",          "0012",       "1",    "ABCPE1234F", "PAYEE",
                                  "94C",  "10/07/2023", "10000",      "1000", "100",        "33",
                                  "1133", "1133",       "11/07/2023", "10",   "",           "0000012345" };
        // Runs in step with the expected texts: entry i of one belongs to entry i of the other, so
        // both must grow together. The numbers skipped are columns the export leaves empty.
        const int columns[] = { 1, 2, 3, 4, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33 };
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(sheet.text(2, columns[i]), first[i]);
        QCOMPARE(sheet.cell(2, 3).kind, workbook::CellKind::Text); // kept as text, zeros and all
        // The corrected row as submitted, its empty surcharge and total 0, the total tax without it.
        QCOMPARE(sheet.text(3, 17), QStringLiteral("1000"));
        QCOMPARE(sheet.text(3, 19), QStringLiteral("0"));
        // The total tax is added up from its parts, 1000 + 0 + 33 = 1033, and not taken from the
        // stored TdsAmt, which is empty here and shows as 0 in column 25.
        QCOMPARE(sheet.text(3, 23), QStringLiteral("1033"));
        QCOMPARE(sheet.text(3, 25), QStringLiteral("0"));
        QCOMPARE(sheet.text(3, 31), QStringLiteral("A"));
        // 1133 + 1033 = 2166, which also shows that the empty surcharge doesn't spoil the sum.
        QCOMPARE(sheet.columnSum(23, 2, 3), 2166.0);
        for (int column : { 5, 6, 8, 10, 12, 34 })
            QVERIFY(sheet.cell(2, column).isEmpty());
    }
};

AMENDARA_TEST(TestDeducteeExport)
#include "tst_deducteeexport.moc"
