#pragma once
// A statement database made from the template and opened as gDb, a valid deductor header to start from, and
// the deductor screen shown over it.

#include "deductor/frmDeductor.h"
#include "main/settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>
#include <memory>

namespace deductortest {

using Row = QVariantMap;

// A header of a Company deductor (category K) that passes every check for a 2023-24 Form 26Q statement.
Row validHeader();

// Copies the template into `folder`, opens it as gDb and inserts `header` into `table` (none when empty).
void openStatement(const QTemporaryDir &folder, const QString &table, const Row &header);
// Inserts one row into a table of gDb.
void insertRow(const QString &table, const Row &row);

// The statement settings the screen reads, as the load command leaves them for a submitted category.
void setStatement(const QString &formNo, const QString &finYearCode, const QString &submittedCategory,
                  bool newFvuFormat = true);

// The first row of `table` by column name in lower case; empty when the table has none.
Row firstRow(const QString &table);
int rowCount(const QString &table);

// The screen, shown (so its load runs) and laid out.
std::unique_ptr<amendara::frmDeductor> showScreen();

template<typename T = QWidget> T *child(QWidget *form, const QString &name)
{
    T *widget = form->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// Sets a control from text: a line edit's text, or the combo box entry with this text ("<none>" clears the
// selection).
void setControl(QWidget *form, const QString &name, const QString &value);
// Applies "name=value" edits in order.
void applyEdits(QWidget *form, const QStringList &edits);

} // namespace deductortest
