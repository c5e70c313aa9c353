/*
 * Holds the state the program's windows share, along with small helpers that pad report text,
 * widen years and total checks. Checks are totalled either one at a time by number or all at once
 * for the unreconciled ones before a date; the two ways build different conditions but go through
 * the same UPDATE, so a header gets the same sum either way. Their database errors end here: they
 * are shown and turned into 0 or false.
 */
#include "core/TavrelGlobal.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "platform/VbRuntime.h"

namespace TavrelGlobal {

std::shared_ptr<db::Database> gLedgerDb;
std::shared_ptr<db::Database> gHestraDb;
QString gUserID;
QString gDataFolder;
QString gLedgerDbPath;
QString gHestraDbPath;
bool gReportStop = false;
bool gQuitting = false;
bool gBatchOn = false;
bool gBatchChecked = false;
QDate gBatchDate;
qint32 gGLCashAccount = 0;
qint16 gBalanceWindowCount = 0;
int gDaysInMonth[12][2] = {
    {31, 31}, {28, 29}, {31, 31}, {30, 30}, {31, 31}, {30, 30},
    {31, 31}, {31, 31}, {30, 30}, {31, 31}, {30, 30}, {31, 31},
};

QString spad(const QString& text, int width)
{
    if (text.size() > width) return QString();
    // A text of exactly the width comes back as it is; at width 5, "42" becomes "***42".
    return QString(width - text.size(), QLatin1Char('*')) + text;
}

QString fmt(Currency amount, int width)
{
    // Width 10 gives six "#" before the "0.00"; a width below 4 still gives "0.00".
    const QString picture = QString(qMax(0, width - 4), QLatin1Char('#')) + QStringLiteral("0.00");
    return MoneyText::padded(amount, picture, width);
}

int leapyear(qint16& year)
{
    // The order lets both tests run on one variable: 24 becomes 2024 and passes the second test
    // by, while 87 skips the first and becomes 1987.
    if (year < 50) year = qint16(year + 2000);
    if (year < 100) year = qint16(year + 1900);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The result counts from 1 but the array's second index from 0, so take one off: 2024 gives 2,
    // and its February is gDaysInMonth[1][1], 29.
    return leap ? 2 : 1;
}

namespace {

// The sum of a check's detail rows, for the header row being written.
const QString kDetailSum = QStringLiteral(
    "(SELECT SUM(d.\"Amount\") FROM \"ApChecks\" d WHERE d.\"Company\" = \"ApChecks\".\"Company\" AND "
    "d.\"Department\" = \"ApChecks\".\"Department\" AND d.\"CheckNumber\" = \"ApChecks\".\"CheckNumber\" AND "
    "d.\"Sequence\" <> 0)");

// Every header row the condition names takes the sum of its check's detail rows, in one
// statement; a check without detail rows keeps its header, one already right is not written.
void rewriteHeaders(db::Database& ledger, const QString& condition, const QVariantList& params)
{
    // The "?" marks all come from the condition, so params must follow its order alone.
    ledger.execute(QStringLiteral("UPDATE \"ApChecks\" SET \"Amount\" = %1 WHERE \"Sequence\" = 0 AND %2 AND %1 IS NOT NULL "
                                  "AND (\"Amount\" IS NULL OR \"Amount\" <> %1)").arg(kDetailSum, condition),
                   params);
}

void reportCheckTableError(const AppError& error)
{
    LogError::ReportError(error, QStringLiteral("Error occured while reading Check table"), Msg::Critical,
                          QStringLiteral("CheckTotal"));
}

}  // namespace

Currency CheckTotal(db::Database& ledger, qint32 company, qint32 department, qint32 checkNumber)
{
    const Proc proc("TavrelGlobal_CheckTotal");
    try {
        const QVariantList key{company, department, checkNumber};
        const QVariant sum = ledger.scalar(QStringLiteral("SELECT SUM(\"Amount\") FROM \"ApChecks\" WHERE \"Company\" = ? AND "
                                                          "\"Department\" = ? AND \"CheckNumber\" = ? AND \"Sequence\" <> 0"), key);
        // SUM over no rows is null, not 0, which tells a check without detail rows from one whose
        // rows cancel out; the latter still has its header rewritten.
        if (sum.isNull()) return Currency();
        rewriteHeaders(ledger, QStringLiteral("\"Company\" = ? AND \"Department\" = ? AND \"CheckNumber\" = ?"), key);
        return Currency::fromRaw(sum.toLongLong());
    } catch (const AppError& error) {
        reportCheckTableError(error);
        return Currency();
    }
}

bool CheckTotals(db::Database& ledger, qint32 company, qint32 department, const QDate& before)
{
    const Proc proc("TavrelGlobal_CheckTotal");
    try {
        rewriteHeaders(ledger, QStringLiteral("\"Company\" = ? AND \"Department\" = ? AND \"Date\" < ? AND "
                                              "(\"ReconFlag\" = 0 OR \"ReconFlag\" IS NULL)"),
                       {company, department, before});
        return true;
    } catch (const AppError& error) {
        reportCheckTableError(error);
        return false;
    }
}

Currency CheckTotal(qint32 company, qint32 department, qint32 checkNumber)
{
    return CheckTotal(ledgerDb(), company, department, checkNumber);
}

}  // namespace TavrelGlobal
