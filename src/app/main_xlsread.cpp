/*
 * Passes the command line to the workbook reader and returns its result.
 */
#include "workbook/workbook.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return workbook::runXlsReader(app.arguments());
}
