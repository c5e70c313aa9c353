/*
 * Turns one check into the lines of a continuous form and prints it. The layout function builds
 * every line in memory first, along with a plain copy of its texts, choosing spacing and columns
 * from the printer's device name; the print function sends those lines to the printer and then
 * appends the copy to a file. The width test changes nothing and has to run beforehand, because
 * the layout cuts stub amounts to their columns without reporting it.
 */
#include "checks/ContinuousChecks.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/TavrelGlobal.h"
#include "platform/Printer.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include <QFile>

namespace ContinuousChecks {

namespace {

// Shared by the layout and amountTooWide, so the width test measures the same text that is
// printed.
const QString& kAmount = MoneyText::Grouped7;
const QString kVoidText = QStringLiteral("V O I D    V O I D    V O I D");

// A fixed-length text field of the record: cut or filled with blanks to its width.
QString field(const QString& text, int width) { return DorvGlobal::rtpad(text.left(width), width); }

QString amount11(const std::optional<Currency>& value)
{
    return MoneyText::padded(value, kAmount, 11);
}

// Money in words' figures: whole dollars rounded at half a cent, and the cents left over.
std::pair<qint64, qint64> dollarsAndCents(Currency net)
{
    const qint64 raw = net.raw();
    const auto floorDiv = [](qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    const qint64 dollars = floorDiv(raw + 50, Currency::Scale);
    const qint64 cents = floorDiv(raw - dollars * Currency::Scale + 50, 100);
    return {dollars, cents};
}

}  // namespace

bool markerPrinter(const QString& deviceName) { return deviceName.toLower().contains(QLatin1String("printbos")); }

// Stricter than markerPrinter: the name must begin with the longer text, so a printer accepted
// here also gets the marker line.
bool formsPrinter(const QString& deviceName) { return deviceName.toLower().left(9) == QLatin1String("printboss"); }

Layout layOut(const CheckFiles::Check& check, const QString& deviceName)
{
    const bool marker = markerPrinter(deviceName);
    const bool forms = formsPrinter(deviceName);
    const bool payroll = check.payrollLayout;
    Layout out;
    const auto empty = [&](int n) { for (int i = 0; i < n; ++i) out.lines.push_back({}); };
    const auto line = [&](int column, const QString& text) { out.lines.push_back({column, text}); };

    empty(3);
    if (marker) {
        // Company 3, department 12 gives "03012". The payroll suffix goes on the paper only, not
        // into the copy.
        const QString digits = Vb::Format(check.company, QStringLiteral("00")) + Vb::Format(check.department, QStringLiteral("000"));
        line(1, digits + (payroll ? QStringLiteral(" P") : QString()));
        out.copy << digits;
    }
    int printed = 0;
    for (size_t i = 0; i < check.stub.size() && i < 10; ++i) {
        const CheckFiles::StubLine& s = check.stub[i];
        const QString net = amount11(s.net);
        // Tests the formatted text, so an amount that shows as zero is dropped too. A dropped line
        // is not counted in printed, and the blank lines below make up for it.
        if (Vb::Val(net) == 0) continue;
        const QString number = Vb::Trim(s.invoiceNumber);
        const QString date = Vb::Format(s.date, QStringLiteral("mm/dd/yy"));
        // Padded to 35 first, so the shorter cuts below always yield full width. Both layouts
        // without payroll then have a left part of 46 characters, which puts the amounts at column
        // 47, where the totals start.
        const QString description = field(s.description, 35);
        QString left;
        if (forms && payroll)
            left = i == 0 ? field(number, 20) + QLatin1Char(' ') + date + QLatin1Char(' ') + description
                          : QString(30, QLatin1Char(' ')) + description;
        else if (forms)
            left = field(number, 20) + QLatin1Char(' ') + date + QLatin1Char(' ') + description.left(16);
        else
            left = field(number, 8) + QString(13, QLatin1Char(' ')) + date + QLatin1Char(' ') + description.left(15) +
                   QLatin1Char(' ');
        const QString right = payroll ? DorvGlobal::lpad(net, 14)
                                      : field(amount11(s.gross), 11) + field(amount11(s.discount), 11).right(9) +
                                            QStringLiteral("  ") + field(net, 11);
        line(1, left + right);
        out.copy << left << right;
        ++printed;
    }
    // Stub lines and blanks always add up to 13, which holds the totals at a fixed line: 4 printed
    // lines leave 9 blanks. With at most 10 stub lines the count cannot go negative.
    empty(13 - printed);

    const QString totals = payroll ? QString(22, QLatin1Char(' ')) + MoneyText::padded(check.netTotal, kAmount, 11)
                                   : MoneyText::padded(check.grossTotal, kAmount, 11) +
                                         MoneyText::padded(check.discountTotal, kAmount, 9) + QStringLiteral("  ") +
                                         MoneyText::padded(check.netTotal, kAmount, 11);
    line(47, totals);
    out.copy << totals;
    // The forms layout has one blank fewer here and one more after the date line, so only the date
    // line moves; the amount in words stays at the same distance from the totals.
    empty(forms ? 5 : 6);

    // A void page shows no date, number or amount, and its void texts are not copied. Name and
    // address still print.
    if (check.isVoid) {
        line(49, kVoidText);
    } else {
        const QString dateLine = Vb::Format(check.date, QStringLiteral("mm/dd/yyyy")) + QStringLiteral("   ") +
                                 field(Vb::Format(check.number, QStringLiteral("000000")), 8) +
                                 TavrelGlobal::spad(Vb::Format(check.netTotal, QStringLiteral("$####,##0.00")), 12);
        line(46, dateLine);
        out.copy << dateLine;
    }
    empty(forms ? 2 : 1);

    if (check.isVoid) {
        line(10, kVoidText);
    } else {
        const auto [dollars, cents] = dollarsAndCents(check.netTotal);
        const QString words = DorvGlobal::lpad(Vb::Format(dollars, QStringLiteral("#####,###")), 9) +
                              QStringLiteral(" dollars and ") + Vb::Format(cents, QStringLiteral("00")) + QStringLiteral(" cents");
        line(10, words);
        out.copy << words;
    }
    empty(3);

    const QString indent(7, QLatin1Char(' '));
    line(1, indent + check.name);
    out.copy << indent + check.name;
    for (int i = 0; i < 3; ++i) {
        const QString& a = check.address[size_t(i)];
        // A blank third address line still takes up its line on the paper, so what follows does
        // not move up, but it is left out of the copy.
        if (i == 2 && Vb::Trim(a).isEmpty()) {
            line(1, QStringLiteral(" "));
            continue;
        }
        line(1, indent + a);
        out.copy << indent + a;
    }
    // The memo prints on forms only, and a page feed ends the check; otherwise four blank lines
    // lead on to the next one.
    if (forms) {
        line(1, QString(6, QLatin1Char(' ')) + check.memo);
        out.newPageAfter = true;
    } else {
        empty(4);
    }
    return out;
}

// Returns the reason for the first text that does not fit, or an empty string when all fit. Every
// stub line is measured, even those past the ten that layOut prints.
QString amountTooWide(const CheckFiles::Check& check)
{
    const auto wider = [](Currency value, int width) { return Vb::Format(value, kAmount).size() > width; };
    for (const CheckFiles::StubLine& s : check.stub) {
        if ((s.gross && wider(*s.gross, 11)) || wider(s.net, 11))
            return QStringLiteral("the amount of invoice %1 is wider than the 11 characters its box holds").arg(Vb::Trim(s.invoiceNumber));
        if (s.discount && wider(*s.discount, 9))
            return QStringLiteral("the discount of invoice %1 is wider than the 9 characters its box holds").arg(Vb::Trim(s.invoiceNumber));
    }
    // The net total is measured twice because the date line prints it again with a dollar sign in
    // 12 characters: $1,000,000.00 takes 13 and is refused.
    if (wider(check.grossTotal, 11) || wider(check.netTotal, 11) ||
        Vb::Format(check.netTotal, QStringLiteral("$####,##0.00")).size() > 12)
        return QStringLiteral("its amount of %1 is wider than the check's amount box").arg(Vb::Format(check.netTotal, kAmount));
    if (wider(check.discountTotal, 9))
        return QStringLiteral("its discount of %1 is wider than the 9 characters its box holds")
            .arg(Vb::Format(check.discountTotal, kAmount));
    return QString();
}

void printContinuous(const CheckFiles::Check& check, Printer& printer, const QString& copyPath)
{
    const Layout layout = layOut(check, printer.DeviceName());
    // Keep a check on one page: a check cut by the page edge cannot be cashed.
    const double needed = double(layout.lines.size()) * printer.TextHeight(QStringLiteral("X"));
    // Breaks only when something already stands on the page; a check starting at the top never
    // causes a blank page before it.
    if (printer.documentOpen() && printer.CurrentY() > 0 && printer.CurrentY() + needed > printer.ScaleHeight())
        printer.NewPage();
    for (const Line& l : layout.lines) {
        if (l.column > 1) printer.Tab(l.column);
        printer.Print(l.text);
        printer.EndLine();
    }
    if (layout.newPageAfter) printer.NewPage();

    // Read before the append, which creates a missing file. Only a newly created copy is limited
    // to its owner; an existing one keeps its permissions. The append comes after printing, so a
    // failure throws when the check's lines have already gone to the printer object.
    const bool existed = QFile::exists(copyPath);
    if (!appendTextLines(copyPath, layout.copy))
        throw AppError(FileError::PathFileAccess, QStringLiteral("The check copy '%1' cannot be written.").arg(copyPath));
    if (!existed) QFile::setPermissions(copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace ContinuousChecks
