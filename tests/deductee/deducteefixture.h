#pragma once
// A statement database made from the template and opened as gDb, the statement settings of a form, year and
// quarter, challans and deductee rows added by table, and the deductee screen shown over them.

#include "deductee/screen/frmTrans.h"
#include "deductee/screen/frmTransFVU3.h"

#include <QVariantMap>
#include <QtTest>
#include <memory>

namespace deducteetest {

using Row = QVariantMap;

// A fresh statement database from the template, opened as gDb, with a Parameter row.
void openStatement();
// The settings of a statement of `form`, financial year `finYear` ("2023-2024") and `quarter` ("Q2") with the
// dates that follow from them, and the Parameter row's Year (`paramYear`, else the financial year).
void setStatement(const QString &form, const QString &finYear, const QString &quarter,
                  const QString &paramYear = QString());
void insertRow(const QString &table, const Row &row);
// A Challan row of serial `period` with the given columns.
void addChallan(const QString &period, const Row &columns = {});
// `count` Tran rows of challan `period`, with DDSrNo and DocNo counting from `firstSrNo` and names
// "Party <DDSrNo>" (in one statement).
void addDeductees(const QString &period, int count, int firstSrNo = 1);
// `count` deductees added to challan `period` through the edit service from serial `firstSrNo` on, named
// "ADDED<serial>": deductee code 2 (none on Form 24Q), PAN ABCPE1234F, paid and deducted on 15/07/2023, 1000 of tax at
// 10% on 10000, all deposited.
void addDeducteesThroughEdit(const QString &period, int firstSrNo, int count);
// One Tran row of challan `period` at serial `serial` (DocNo period x 100 + serial, Glcd 1) named `name`, with
// the columns of `more`; and the revised row of such a row, of mode `mode`.
void addTran(const QString &period, int serial, const QString &name, const Row &more = {});
void addRTran(const QString &period, int serial, const QString &mode, const Row &more = {});
// Empties Challan, RChallan, Tran, RTran and RangeDD.
void clearStatement();
// The statement of the older screen's save and import tests: emptied, a 26Q statement of 2009-10 Q3 that is
// not consolidated, the clock at 20/01/2010 10:00, and challan 1 under 94C with 1000 deposited.
void olderStatement();

// The screen, shown (so its load runs): the newer one, or the older frmTrans.
template<typename Form = amendara::frmTransFVU3> std::unique_ptr<Form> showScreen()
{
    auto form = std::make_unique<Form>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the deductee screen did not show");
    return form;
}

// The screen shown and made the active window, for keys typed into it.
template<typename Form = amendara::frmTransFVU3> std::unique_ptr<Form> showActiveScreen()
{
    auto form = showScreen<Form>();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qFatal("the deductee screen is not active");
    return form;
}

template<typename T = QWidget> T *child(QWidget *form, const QString &name)
{
    T *widget = form->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// The control is shown while its form is (whatever its frame's state).
bool shown(QWidget *form, const char *name);
// The caption of a label; the entries of a combo.
QString caption(QWidget *form, const char *name);
QStringList entries(QWidget *form, const char *name);
// The text of a line edit, a plain text box or a combo.
QString text(QWidget *form, const char *name);

} // namespace deducteetest
