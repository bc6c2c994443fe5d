/*
 * Fills a fresh statement database through gDb and drives the challan screen by control name.
 * openStatement comes first: the row helpers work on gDb, and addChallan takes its defaults from
 * the form, year code and quarter start held in the settings globals. The screen helpers find
 * their widgets through child(), which aborts the test program when a name is missing, whereas
 * type, choose and select record a test failure and return.
 */
#include "challanfixture.h"

#include "main/settings.h"
#include "statementfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace amendara;

namespace challantest {

QVariant amt(const char *text)
{
    // The raw currency value is what goes into a column, so the same call also gives the expected
    // value when a stored amount is compared.
    return QVariant(platform::Currency::parse(QString::fromLatin1(text)).raw());
}

void openStatement(const QString &form, int year, int quarter, const QString &category, bool consolidated)
{
    // The file name carries form and quarter but not the year, so 26Q for quarter 1 is
    // "TEST12345T26QQ1.data" in 2012 and 2013 alike. The earlier database is therefore closed
    // before the file is made again.
    if (gDb.isOpen())
        gDb.close();
    const QString name = QStringLiteral("TEST12345T%1Q%2.data").arg(form).arg(quarter);
    test::createStatementDatabase(name);
    test::openStatementDatabase(gDb, name);

    gFormNo = form;
    // Year 2012 and quarter 1 are passed as "2012-2013" and "Q1". The call precedes the Parameter
    // row, which reads gFinYear.
    deriveFinancialYear(QStringLiteral("%1-%2").arg(year).arg(year + 1), QStringLiteral("Q%1").arg(quarter));
    gDeductorStatus = category;
    gDeductorStatusNew = category;
    gConsolidatedFile = consolidated;
    gMinChallanSerial = 0;
    insertRow(QStringLiteral("Parameter"),
              { { "Tan", "TEST12345T" },
                { "Year", gFinYear },
                { "coname", "Test Deductor" },
                { "Status", category },
                { "pan", "AAAAA1234A" },
                { "state", "19" },
                { "pin", "400001" } });
}

void insertRow(const QString &table, const Row &row)
{
    test::insertRow(gDb, table, row);
}

void addChallan(const QString &period, const Row &overrides)
{
    // The challan number is the serial plus 100, padded to five digits, so serial "3" gets "00103"
    // and different serials get different numbers. The deposit date is six days after the quarter
    // start: 1 April gives 7 April.
    Row row { { "Period", period },
              { "TdsCd", gFormNo == QLatin1String("27EQ") ? "A" : (gFormNo == QLatin1String("24Q") ? "92B" : "194") },
              { "TdsAmt", amt("1000") },
              { "TdsSur", amt("0") },
              { "EduCess", amt("0") },
              { "TdsInt", amt("0") },
              { "TdsOth", amt("0") },
              { "AmtPaid", amt("1000") },
              { "Challan", QStringLiteral("%1").arg(period.toLongLong() + 100, 5, 10, QLatin1Char('0')) },
              { "ChlnDt", gQuarterStart.addDays(6).toString(Qt::ISODate) },
              { "BSRCode", "0510308" },
              { "NilChln", "N" },
              { "PaidBy", "N" },
              { "IntAllot", amt("0") },
              { "OthsAllot", amt("0") },
              { "Fees", amt("0") },
              { "PendingBalance", amt("0") },
              { "DeducteeAnnexAmt", amt("1000") } };
    // A year code starting with 2012 leaves the minor head out; one starting with 2013 or later
    // gets 200.
    if (gFinYearCode.left(4).toInt() >= 2013)
        row.insert(QStringLiteral("MinorHead"), QStringLiteral("200"));
    // Applied last, so an override also wins over the minor head. An invalid QVariant removes the
    // column from the insert instead of giving it a value.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().isValid())
            row.insert(it.key(), it.value());
        else
            row.remove(it.key());
    }
    insertRow(QStringLiteral("Challan"), row);
}

void deductee(const QString &table, const QString &period, const QString &docNo, const char *taxAllot,
              const QString &mode)
{
    Row row { { "Period", period }, { "DocNo", docNo }, { "TaxAllot", amt(taxAllot) } };
    // Without a mode the column is left out of the insert, not stored as an empty text.
    if (!mode.isEmpty())
        row.insert(QStringLiteral("Mode"), mode);
    insertRow(table, row);
}

int rowCount(const QString &table)
{
    return gDb.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

QStringList periods(const QString &table)
{
    QStringList out;
    auto st = gDb.prepare(QStringLiteral("SELECT Period FROM %1 ORDER BY rowid").arg(table));
    while (st.next())
        out << st.text(0);
    return out;
}

Row rowOf(const QString &table, const QString &period)
{
    // The table name is put into the text because SQL cannot bind an identifier; the serial is
    // bound.
    auto st = gDb.prepare(QStringLiteral("SELECT * FROM %1 WHERE Period = ? ORDER BY rowid LIMIT 1").arg(table));
    st.bind(1, period);
    Row row;
    if (st.next()) {
        // Map keys are case-sensitive, so lower-casing them lets a test ask for "tdsamt" however
        // the table spells it.
        for (int i = 0; i < st.columnCount(); ++i)
            row.insert(st.columnName(i).toLower(), st.value(i));
    }
    return row;
}

void showForm(QWidget *form)
{
    form->show();
    // A timeout only warns, and the test goes on with the form as it is.
    if (!QTest::qWaitForWindowExposed(form))
        qWarning("the challan screen was not exposed");
}

QString text(QWidget *form, const char *name)
{
    QWidget *w = child(form, QLatin1String(name));
    // displayText() gives what the user sees, which differs from text() under an input mask or a
    // password echo mode.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->displayText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QPushButton *>(w))
        return button->text();
    qFatal("%s has no text", name);
}

bool enabled(QWidget *form, const char *name)
{
    return child(form, QLatin1String(name))->isEnabled();
}

void click(QWidget *form, const char *button)
{
    QTest::mouseClick(child<QPushButton>(form, QLatin1String(button)), Qt::LeftButton);
}

// Selects what the box holds and types over it.
void type(QWidget *form, const char *name, const QString &keys)
{
    auto *box = child<QLineEdit>(form, QLatin1String(name));
    // QVERIFY2 returns from this helper alone; the calling test carries on with the failure
    // recorded.
    QVERIFY2(box->isEnabled(), name);
    box->setFocus();
    box->selectAll();
    // Typing an empty string would send no key and leave the old text, so Backspace deletes the
    // selection.
    if (keys.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, keys);
}

void choose(QWidget *form, const char *name, const QString &entry)
{
    auto *combo = child<QComboBox>(form, QLatin1String(name));
    QVERIFY2(combo->isEnabled(), name);
    const int index = combo->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it is
    // emitted by hand for handlers connected to it.
    emit combo->activated(index);
}

QTreeWidget *list(QWidget *form)
{
    return child<QTreeWidget>(form, QStringLiteral("lstChallan"));
}

void select(QWidget *form, int row)
{
    QTreeWidget *l = list(form);
    QTreeWidgetItem *item = l->topLevelItem(row);
    QVERIFY(item);
    // The rectangle is in viewport coordinates, hence the click on the viewport and not on the
    // tree widget.
    const QRect rect = l->visualItemRect(item);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(l->currentItem(), item);
}

QStringList listTexts(QWidget *form, int column)
{
    QStringList out;
    for (int i = 0; i < list(form)->topLevelItemCount(); ++i)
        out << list(form)->topLevelItem(i)->text(column);
    return out;
}

QStringList openCorrectionBoxes(QWidget *form)
{
    QStringList open;
    for (QLineEdit *box : child(form, QStringLiteral("fmEdit"))->findChildren<QLineEdit *>()) {
        // isEnabled() is also false when a parent is disabled, so boxes in a disabled frame count
        // as closed.
        if (box->objectName().startsWith(QLatin1String("txtR")) && box->isEnabled())
            open << box->objectName();
    }
    // findChildren() follows the widget tree; sorting lets a test compare with a fixed list.
    open.sort();
    return open;
}

} // namespace challantest
