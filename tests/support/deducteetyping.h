#pragma once
// Typing on a deductee screen as a user does: a box by its name, and a whole added deductee.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace amendara::test {

// Types `text` into the box `name` of `form`: a list takes the entry of that text, a text box has what it holds
// selected and typed over, key by key.
inline void typeInto(QWidget *form, const char *name, const QString &text)
{
    QWidget *w = form->findChild<QWidget *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    w->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->selectAll();
    QTest::keyClicks(w, text);
}

// A company (deductee code 2) paid `amount` on `date` (its digits, ddMMyyyy), with `tax` deducted at 10% under
// section 94C that day and deposited as deducted.
struct AddedDeductee
{
    QString pan;
    QString name;
    QString date;
    QString amount;
    QString tax;
};

// Types the boxes of `row` on the newer deductee screen, which Add has opened for a new deductee.
inline void typeAddedDeductee(QWidget *screen, const AddedDeductee &row)
{
    typeInto(screen, "txtRPan", row.pan);
    typeInto(screen, "cmbRCode", QStringLiteral("2"));
    typeInto(screen, "txtRCoName", row.name);
    typeInto(screen, "mskRPayDate", row.date);
    typeInto(screen, "txtRGross", row.amount);
    typeInto(screen, "txtRTds", row.tax);
    typeInto(screen, "txtRPaid", row.tax);
    typeInto(screen, "mskRDEDDate", row.date);
    typeInto(screen, "txtRRate", QStringLiteral("10"));
    typeInto(screen, "cmbTdsCode_1", QStringLiteral("94C"));
}

} // namespace amendara::test
