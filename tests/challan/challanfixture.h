#pragma once
// A statement database made from the template and opened as gDb, the statement settings of a chosen form,
// year and quarter, small challan and deductee rows, and the challan screen shown over them.

#include "challan/frmChallanDetails.h"
#include "challan/frmChallanDetailsFVU3.h"

#include <QVariantMap>
#include <QtTest>
#include <memory>

class QTreeWidget;

namespace challantest {

using Row = QVariantMap;

// An amount for a currency column ("1234.50").
QVariant amt(const char *text);

// Makes a statement database from the template in the program folder and opens it as gDb; sets the settings of a `form`
// statement of the financial year starting in `year`, quarter `quarter`, deductor category `category`, from a
// consolidated file or not.
void openStatement(const QString &form, int year, int quarter, const QString &category, bool consolidated = false);

void insertRow(const QString &table, const Row &row);
// A submitted challan of an ordinary cash deposit of 1000 in the statement's first quarter month; `overrides`
// replace or add columns.
void addChallan(const QString &period, const Row &overrides = {});
// A deductee row (Tran, or RTran with a mode) with `taxAllot` deposited.
void deductee(const QString &table, const QString &period, const QString &docNo, const char *taxAllot,
              const QString &mode = QString());

int rowCount(const QString &table);
// Period of every row of `table`, in rowid order.
QStringList periods(const QString &table);
// The first row of `table` for the serial, by column name in lower case; empty when none.
Row rowOf(const QString &table, const QString &period);

void showForm(QWidget *form);
// The screen, shown (so its load runs): the newer one, or the older one.
template<typename Form = amendara::frmChallanDetailsFVU3> std::unique_ptr<Form> showScreen()
{
    auto form = std::make_unique<Form>();
    showForm(form.get());
    return form;
}

template<typename T = QWidget> T *child(QWidget *form, const QString &name)
{
    T *widget = form->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// What a user sees and does on the screen: the text of a box, list, label or button, its enabled state, a
// button click, typing over a box, a choice in a list box, a click on a challan of the list.
QString text(QWidget *form, const char *name);
bool enabled(QWidget *form, const char *name);
void click(QWidget *form, const char *button);
void type(QWidget *form, const char *name, const QString &keys);
void choose(QWidget *form, const char *name, const QString &entry);
QTreeWidget *list(QWidget *form);
void select(QWidget *form, int row);
// The texts of a column of the challan list, top to bottom.
QStringList listTexts(QWidget *form, int column);
// The correction text boxes open for typing, sorted.
QStringList openCorrectionBoxes(QWidget *form);

} // namespace challantest
