#pragma once
// Checks printed on continuous check forms in "Courier New" 12, with a copy of their texts in
// "printer.txt". A printer whose name holds "printbos" gets a company/department line; one whose
// name begins with "printboss" is the forms printer: wider stub lines, the memo and a new page
// after each check.
#include "checks/CheckFiles.h"
#include <QString>
#include <QStringList>
#include <vector>

class Printer;

namespace ContinuousChecks {

bool markerPrinter(const QString& deviceName);   // "printbos" anywhere, any case
bool formsPrinter(const QString& deviceName);    // begins with "printboss", any case

// One printed line: its text starts at the 1-based column (1 for none).
struct Line {
    int column = 1;
    QString text;
};
struct Layout {
    std::vector<Line> lines;     // every line of the check, empty ones included
    QStringList copy;            // what "printer.txt" gets
    bool newPageAfter = false;
};
Layout layOut(const CheckFiles::Check& check, const QString& deviceName);

// Why the check cannot be printed on continuous forms: an amount wider than its box would
// print blank or cut. Empty when it fits.
QString amountTooWide(const CheckFiles::Check& check);

// Prints the check on the printer, starting a new page first when it would run off the page,
// then appends its copy to the text file. Raises AppError when the copy cannot be written.
void printContinuous(const CheckFiles::Check& check, Printer& printer, const QString& copyPath);

}  // namespace ContinuousChecks
