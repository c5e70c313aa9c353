/*
 * Lists the rows of TransactionTemp and, when the list is released, offers to post them. create
 * sets up a report run and calls print_report, which takes the sort order from Control, sends two
 * lines per row and closes with a count and total. m_pageCount links listing and release: it stays
 * 0 until a listing has rows, and onRelease asks about posting only when it is above 0. The
 * functions at the end serve the editing of a single staging row.
 */
#include "ledger/clsTransEditList.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "core/LedgerDb.h"
#include "ledger/PostTransactions.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include <QHash>
#include <array>
#include <functional>

using DorvGlobal::lpad;
using DorvGlobal::rtpad;
using Vb::Format;
using Vb::Space;

namespace {

const QString kReportName = QStringLiteral("TransEditList");
// The preview has an index column 8 wide that the printer lacks. The paired widths in print_report
// make up for it and must change together with these headings.
const QString kPreviewHeading = QStringLiteral(
    " Index# Dept   Date   Check#                        Description                              Amount Journal/Source");
const QString kPrinterHeading = QStringLiteral(
    "Dept   Date   Check#                             Description                              Amount Journal/Source");
const QString& kMoney = MoneyText::Dollars9;

// The columns of TransactionTemp, spelled as the table spells them.
constexpr std::array<const char*, 14> kColumns = {
    "CompanyNumber", "DepartmentNumber", "AccountNumber", "FiscalYear", "Date", "IndexNumber", "Journal",
    "Source", "Description", "VendorNumber", "CheckNumber", "Amount", "MajorCategory", "MinorCategory"};

// A piece of a line that cannot be made stays empty; the rest of the line and list go on.
QString piece(const std::function<QString()>& make)
{
    try {
        return make();
    } catch (...) {
        return QString();
    }
}

// The description in two parts: up to 30 characters on the first line, cut at the last blank
// within the first 31; the rest on the second. A first word longer than 30 is cut at 30.
std::pair<QString, QString> splitDescription(const QString& description)
{
    QString d = Vb::Trim(description);
    if (d.size() <= 30) return {d, QString()};
    // Looking at 31 characters lets a blank right after the 30th count, so a first part of exactly
    // 30 stays whole. The blank itself is dropped. A single word of 35 characters splits into 30
    // and 5.
    const qsizetype blank = d.left(31).lastIndexOf(QLatin1Char(' '));
    if (blank < 0) return {d.left(30), d.mid(30)};
    return {d.left(blank), d.mid(blank + 1)};
}

}  // namespace

std::shared_ptr<clsTransEditList> clsTransEditList::create()
{
    const Proc proc("clsTransEditList_Initialize");
    auto list = makeReportObject<clsTransEditList>();
    list->m_run = clsReport::create();
    clsReport& r = *list->m_run;
    r.setTarget(clsReport::PreviewTarget);
    r.setRptObject(list);
    r.setReportName(kReportName);
    r.setActivateList(true);
    TavrelGlobal::gReportStop = true;
    list->print_report(r);
    return list;
}

// Fields "date", "Foo", "amount" with directions "desc", "", "x" give "Date" DESC, "Amount" ASC:
// an unknown column is skipped and any direction other than DESC means ascending. The column name
// comes from kColumns, so stored text does not reach the SQL.
QString clsTransEditList::sortOrder(const QStringList& fields, const QStringList& directions)
{
    if (fields.isEmpty() || Vb::Trim(fields.first()).isEmpty()) return QString();
    QStringList keys;
    for (qsizetype i = 0; i < fields.size() && i < 6; ++i) {
        const QString name = Vb::Trim(fields[i]);
        if (name.isEmpty()) continue;
        const char* column = nullptr;
        for (const char* known : kColumns)
            if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) column = known;
        if (!column) continue;   // not a column of the table: never put into the statement
        const QString direction = i < directions.size() ? Vb::Trim(directions[i]) : QString();
        const bool descending = direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys << QStringLiteral("\"%1\" %2").arg(QLatin1String(column), descending ? QStringLiteral("DESC")
                                                                                     : QStringLiteral("ASC"));
    }
    return keys.join(QStringLiteral(", "));
}

void clsTransEditList::print_report(clsReport& report)
{
    const Proc proc("clsTransEditList_print_report");
    db::Database& ledger = TavrelGlobal::ledgerDb();
    const bool preview = report.Target() != clsReport::PrinterTarget;

    QStringList fields, directions;
    {
        db::Query control(ledger, QStringLiteral("SELECT * FROM \"Control\""));
        if (control.next()) {
            for (int i = 1; i <= 6; ++i) {
                // An unreadable entry is added as empty, which keeps fields and directions in step
                // by index.
                fields << piece([&] { return control.text(QStringLiteral("EdListSort%1_fld").arg(i)); });
                directions << piece([&] { return control.text(QStringLiteral("EdListSort%1_dir").arg(i)); });
            }
        }
    }
    QString sql = QStringLiteral("SELECT * FROM \"TransactionTemp\"");
    const QString order = sortOrder(fields, directions);
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    db::Query rows(ledger, sql);
    if (!rows.next()) {
        MsgBox(QStringLiteral("No Transactions to post."), Msg::OKOnly, QStringLiteral("Transaction Edit List"));
        m_run.reset();   // no preview of its own is shown; an open preview keeps its run
        // report may be the run just released, so nothing may use it from here on.
        return;
    }

    QHash<qint64, QString> accounts;
    // Looks each account up once per listing; missing ones are remembered too. The cut at 43
    // leaves a blank in the 44-wide column.
    const auto accountText = [&](const QVariant& key) -> QString {
        if (key.isNull()) return QStringLiteral("*NoAcct*");
        const qint64 k = key.toLongLong();
        const auto found = accounts.constFind(k);
        if (found != accounts.cend()) return *found;
        db::Query a(ledger, QStringLiteral("SELECT \"Description\", \"OldAccountNumber\" FROM \"Accounts\" WHERE \"Key\" = ?"), {k});
        const QString text = a.next() ? (Vb::Trim(a.text(QStringLiteral("Description"))) + QStringLiteral(" (")
                                         + a.text(QStringLiteral("OldAccountNumber")) + QStringLiteral(")")).left(43)
                                      : QStringLiteral("*NoAcct*");
        accounts.insert(k, text);
        return text;
    };

    // Sets the line count instead of adding to it, so it belongs at the top of a page, right after
    // NewPage.
    const auto heading = [&] {
        ++m_pageCount;
        report.Send(QStringLiteral("TRANSACTION EDIT LIST"));
        report.Send(Format(Clock::today(), QStringLiteral("Short Date")) + QStringLiteral(" page ") + QString::number(m_pageCount));
        report.Send(QString());
        report.Send(preview ? kPreviewHeading : kPrinterHeading);
        report.Send(QString());
        m_lineCount = 10;
    };

    report.FontName(QStringLiteral("Courier New"));
    report.FontSize(10);
    // Comes after the exit for no rows, so an empty run leaves the earlier count alone, and a
    // repeated listing starts at page 1 again.
    m_pageCount = 0;
    heading();
    int listed = 0;
    Currency total;
    do {
        // With a PageSize of 66 the limit is 54: counting from 10 by 2, a page takes 22 rows.
        if (m_lineCount >= report.PageSize() - 12) {
            report.NewPage();
            heading();
        }
        const QVariant index = rows.value(QStringLiteral("IndexNumber"));
        const QString account = piece([&] { return accountText(rows.value(QStringLiteral("AccountNumber"))); });
        const auto [first, rest] = splitDescription(piece([&] { return rows.text(QStringLiteral("Description")); }));
        // Read outside piece, so a failing amount is not shown as a blank that the total silently
        // lacks.
        const Currency amount = rows.currency(QStringLiteral("Amount"));

        QString line;
        if (preview) line += piece([&] { return lpad(Format(index, QStringLiteral("####### ")), 8); });
        line += piece([&] { return Format(rows.value(QStringLiteral("DepartmentNumber")), QStringLiteral("0000 ")); });
        line += piece([&] { return Format(rows.value(QStringLiteral("Date")), QStringLiteral("mm/dd/yy ")); });
        line += piece([&] { return lpad(Format(rows.value(QStringLiteral("CheckNumber")), QStringLiteral("###### ")), 7); });
        // Brings the description to column 52 in the preview (8+5+9+7+23) and 49 on the printer
        // (5+9+7+28).
        line += Space(preview ? 23 : 28);
        line += rtpad(first, 31);
        line += piece([&] { return MoneyText::padded(amount, kMoney, 16); });
        line += QLatin1Char(' ');
        line += piece([&] { return rtpad(DorvGlobal::noNulls(rows.value(QStringLiteral("Journal"))), TavrelGlobal::JournalWidth); });
        report.SendKeyed(index, line);

        // The account fills the space up to the description column, so the rest of the description
        // falls under its first part and Source under Journal. The row's key goes with the first
        // line only.
        report.Send(Space(preview ? 8 : 5) + rtpad(account, 44) + rtpad(rest, 48)
                    + piece([&] { return rtpad(rows.text(QStringLiteral("Source")), 20); }));
        m_lineCount = qint16(m_lineCount + 2);
        total += amount;
        ++listed;
    } while (rows.next());

    // Rule and total end where the amounts end: 84+15 is 99 in the preview, 81+15 is 96 on the
    // printer.
    report.Send(Space(preview ? 84 : 81) + QStringLiteral("==============="));
    report.Send(Space(4) + QStringLiteral("Transactions= ") + lpad(Format(qint64(listed), QStringLiteral("#,###")), 5)
                + Space(preview ? 54 : 51) + QStringLiteral("TOTAL= ") + MoneyText::padded(total, kMoney, 15));
    report.EndDoc();
}

void clsTransEditList::onRelease()
{
    const Proc proc("clsTransEditList_Terminate");
    if (m_pageCount > 0
        && MsgBox(QStringLiteral("Do you want to post these transactions to the G/L."), Msg::YesNo,
                  QStringLiteral("Post G/L Transactions")) == Msg::Yes)
        TavrelGlobal::PostTransactions();
    m_run.reset();
}

namespace TransEditList {

db::Recordset stagingRow(db::Database& d, qint64 indexNumber)
{
    return d.openTable(QStringLiteral("TransactionTemp"), QStringLiteral("\"IndexNumber\" = ?"), {indexNumber});
}

// row must stand on a record, so the caller has to rule out an empty recordset first. The account
// is set after fill and therefore replaces any AccountNumber fill wrote. A refusal or an exception
// cancels the pending edit, and the exception goes on to the caller.
bool saveStagingRow(db::Recordset& row, const std::function<bool(db::Recordset&)>& fill, const QVariant& account)
{
    row.edit();
    try {
        if (!fill(row)) {
            row.cancelUpdate();
            return false;
        }
        row.setValue(QStringLiteral("AccountNumber"), account);
        row.update();
        return true;
    } catch (...) {
        row.cancelUpdate();
        throw;
    }
}

// A row that is already gone is no error: the statement then deletes nothing.
void deleteStagingRow(db::Database& d, qint64 indexNumber)
{
    d.execute(QStringLiteral("DELETE FROM \"TransactionTemp\" WHERE \"IndexNumber\" = ?"), {indexNumber});
}

}  // namespace TransEditList
