/*
 * Drives WorkbookWriter against a real temporary folder and judges it by what ends up on disk. The
 * first test writes two sheets and reads them back through Workbook::open, so the writer and the
 * reader are checked against each other. The second makes writing fail at three stages and then
 * expects an empty folder. A writer is used in a fixed order: begin, addSheet for an index, writes
 * to that index, then finish, with error giving the reason when a step fails.
 */
#include "testmain.h"
#include "workbook/workbook.h"
#include "workbook/workbookwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace workbook;

class WorkbookWriterTest : public QObject
{
    Q_OBJECT
private slots:
    // What is written reads back the same: identifiers keep their zeros as text, amounts and dates keep their
    // values; the file is the user's alone and nothing is left beside it.
    void writtenReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        WorkbookWriter w(path);
        QVERIFY2(w.begin(), qPrintable(w.error()));
        const int rows = w.addSheet(QStringLiteral("Deductees"));
        const int notes = w.addSheet(QStringLiteral("Notes"));
        w.writeText(rows, 1, 1, QStringLiteral("BSR Code"), CellStyle::Heading);
        w.writeText(rows, 1, 2, QStringLiteral("Amount"), CellStyle::Heading);
        w.writeText(rows, 1, 3, QStringLiteral("Date"), CellStyle::Heading);
        // As a number this would come back as 510308; the reader must report kind Text with the
        // leading zero.
        w.writeText(rows, 2, 1, QStringLiteral("0510308"), CellStyle::Identifier);
        w.writeNumber(rows, 2, 2, 1234.5, CellStyle::Amount);
        w.writeDate(rows, 2, 3, QDate(2023, 6, 15));
        w.writeNumber(rows, 3, 2, 0, CellStyle::Amount);
        w.writeDate(rows, 3, 3, QDate()); // no date: the cell stays empty
        w.setColumnWidth(rows, 1, 12);
        w.writeText(notes, 1, 1, QStringLiteral("Zürich ^ text"));
        QVERIFY2(w.finish(), qPrintable(w.error()));

        // The mask covers the group and other bits; the owner's bits are left out of the
        // comparison.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        // QDir::Hidden matters here: without it a leftover dot-named file would go unnoticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "export.xlsx" }));

        QString error;
        const auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames(), QStringList({ "Deductees", "Notes" }));
        const Sheet &s = book->sheet(0);
        QCOMPARE(s.headers(), QStringList({ "BSR Code", "Amount", "Date" }));
        QCOMPARE(s.cell(2, 1).kind, CellKind::Text);
        QCOMPARE(s.text(2, 1), QStringLiteral("0510308"));
        QCOMPARE(s.cell(2, 2).number, 1234.5);
        QCOMPARE(s.cell(2, 3).date, QDate(2023, 6, 15));
        QVERIFY(s.cell(3, 3).isEmpty());
        // Covers rows 2 and 3 of Amount: 1234.5 + 0.
        QCOMPARE(s.columnSum(2, 2, 3), 1234.5);
        QCOMPARE(book->sheet(1).text(1, 1), QStringLiteral("Zürich ^ text"));
    }

    // A workbook that cannot be written leaves no file and no partial file, and says why.
    void failureLeavesNothing()
    {
        QTemporaryDir dir;
        WorkbookWriter missingFolder(dir.filePath(QStringLiteral("no/such/folder/export.xlsx")));
        QVERIFY(!missingFolder.begin());
        QVERIFY(missingFolder.error().contains(QStringLiteral("cannot be written")));

        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        {
            WorkbookWriter badName(path);
            QVERIFY(badName.begin());
            // A refused name gives -1 instead of an index, and the failure persists: finish fails
            // too, and error still holds the reason.
            QCOMPARE(badName.addSheet(QStringLiteral("bad[name]")), -1);
            QVERIFY(!badName.finish());
            QVERIFY2(badName.error().contains(QStringLiteral("not allowed")), qPrintable(badName.error()));
        }
        {
            // The inner scope destroys the writer before the folder is listed, so its cleanup
            // without finish is what gets tested.
            WorkbookWriter abandoned(path);
            QVERIFY(abandoned.begin());
            abandoned.addSheet(QStringLiteral("Rows"));
        } // never finished
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

AMENDARA_TEST(WorkbookWriterTest)
#include "tst_workbookwriter.moc"
