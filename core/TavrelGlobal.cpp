#include "core/TavrelGlobal.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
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
    return QString(width - text.size(), QLatin1Char('*')) + text;
}

QString fmt(Currency amount, int width)
{
    const QString picture = QString(qMax(0, width - 4), QLatin1Char('#')) + QStringLiteral("0.00");
    return MoneyText::padded(amount, picture, width);
}

int leapyear(qint16& year)
{
    if (year < 50) year = qint16(year + 2000);
    if (year < 100) year = qint16(year + 1900);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 2 : 1;
}

}  // namespace TavrelGlobal
