// Crash trials of the reconciliation posting: a data folder holding a saved reconciliation of
// many cleared adjustments and ledger items, posted the way the window posts it (the saved file
// reloaded, posted in one transaction, the file removed), so that a script can kill the posting
// at any moment, reload and post again, and then check that everything was posted exactly once.
//
//   killtrial_recon setup FOLDER [adjustments]     a new data folder with its saved reconciliation
//   killtrial_recon post FOLDER [pauseMs]          reload and post; pauseMs waits between the
//                                                  commit and the removal of the file
//   killtrial_recon check FOLDER [adjustments]     exit 0 when posted exactly once, 5 when not
//                                                  posted at all, 1 otherwise
//
// post exits 0 when it posted, 2 when there is no saved file (already posted and removed),
// 3 when the reload was refused (already posted), 4 on any other failure.
#include "checks/BankRec.h"
#include "checks/forms/BankRecGrid.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Clock.h"
#include "platform/Db.h"
#include "platform/Error.h"
#include "platform/MessageHost.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

using namespace BankRec;

namespace {

constexpr qint32 kCompany = 1, kDepartment = 10, kCash = 1000, kIncome = 4000, kItems = 50;
const QDate kStatement(2026, 2, 28);

// Answers Yes to every question and keeps what it was shown.
class YesHost : public MessageHost {
public:
    int msgBox(const QString& text, int, const QString&) override
    {
        shown << text;
        return Msg::Yes;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
    QStringList shown;
};

void openFolder(const QString& folder)
{
    TavrelGlobal::gDataFolder = QDir(folder).absolutePath() + QLatin1Char('/');
    TavrelGlobal::gLedgerDb = db::Database::open(QDir(folder).filePath(QStringLiteral("tavrel.mdb")));
    TavrelGlobal::gHestraDb = db::Database::open(QDir(folder).filePath(QStringLiteral("hestra.mdb")));
    TavrelGlobal::gGLCashAccount = kCash;
}

int setup(const QString& folder, int adjustments)
{
    QDir().mkpath(folder);
    TavrelGlobal::gLedgerDb = DataFolder::createLedgerDb(QDir(folder).filePath(QStringLiteral("tavrel.mdb")));
    TavrelGlobal::gHestraDb = DataFolder::createHestraDb(QDir(folder).filePath(QStringLiteral("hestra.mdb")));
    TavrelGlobal::gDataFolder = QDir(folder).absolutePath() + QLatin1Char('/');
    if (TavrelGlobal::VersionCheck() == TavrelGlobal::VersionCheckResult::Failed) return 4;
    db::Database& d = *TavrelGlobal::gLedgerDb;
    d.execute(QStringLiteral("INSERT INTO Company (CompanyNumber, Name, FiscalYearEnd, CurrentFiscalYear) VALUES (1, 'Harbor', 12, 2026)"));
    d.execute(QStringLiteral("INSERT INTO Department (\"Department Number\", \"Company Number\", Name) VALUES (10, 1, 'Pier')"));
    for (auto [key, name] : {std::pair{kCash, "Cash"}, {kIncome, "Interest Income"}})
        d.execute(QStringLiteral("INSERT INTO Accounts (Key, Description, MajorCategory, MinorCategory, \"Account Number\") "
                                 "VALUES (?, ?, '001_', '001_', ?)"), {key, QString::fromLatin1(name), key});
    Saved saved{kCompany, kDepartment, kStatement, Currency(), {}, QStringLiteral("killtrial-0001")};
    for (int i = 0; i < adjustments; ++i) {
        RecRow r = newAdjustment(AdjustmentKind::Deposit, kStatement);
        r.book = r.statement = Currency::fromCents(100 + i);
        r.key = -kIncome;
        r.cleared = true;
        saved.rows.push_back(r);
    }
    // Ledger deposits that the posting marks reconciled, half of them at a statement difference.
    for (int i = 0; i < kItems; ++i) {
        d.execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, Journal, "
                                 "Source, Description, CheckNumber, Amount, FiscalYear, RecFlag) "
                                 "VALUES (1, 10, ?, '2026-02-10', 'Receipts', 'J-1', 'Rent', 0, ?, 2026, 0)"),
                  {kCash, QVariant::fromValue(Currency::fromCents(5000))});
        RecRow r;
        r.type = Deposit;
        r.date = QDate(2026, 2, 10);
        r.book = Currency::fromCents(5000);
        r.statement = Currency::fromCents(i % 2 ? 4900 : 5000);
        r.diffAccount = i % 2 ? kIncome : 0;
        r.description = QStringLiteral("Rent");
        r.cleared = true;
        r.key = d.lastInsertId();
        saved.rows.push_back(r);
    }
    BankRecGrid::writeSaved(savedFilePath(kCompany, kDepartment, kStatement), saved);
    std::printf("setup: %d adjustments, %d ledger items\n", adjustments, kItems);
    return 0;
}

int post(const QString& folder, int pauseMs)
{
    openFolder(folder);
    YesHost host;
    const ScopedMessageHost installed(host);
    const QString path = savedFilePath(kCompany, kDepartment, kStatement);
    if (!QFile::exists(path)) {
        std::printf("post: no saved file\n");
        return 2;
    }
    Saved saved;
    try {
        saved = BankRecGrid::loadSaved(*TavrelGlobal::gLedgerDb, path);
    } catch (const AppError& e) {
        std::printf("post: reload refused: %s\n", qPrintable(e.description()));
        return 3;
    }
    JournalState journal{true, QStringLiteral("Bank")};
    const PostInput input{saved.company, saved.department, kCash, saved.statementDate, saved.rows, saved.id,
                          QFileInfo(path).fileName()};
    if (!Post_Recon(*TavrelGlobal::gLedgerDb, input, journal, {})) {
        std::printf("post: not posted: %s\n", qPrintable(host.shown.join(QStringLiteral(" | "))));
        return 4;
    }
    if (pauseMs > 0) QThread::msleep(ulong(pauseMs));
    QFile::remove(path);
    std::printf("post: posted\n");
    return 0;
}

int check(const QString& folder, int adjustments)
{
    openFolder(folder);
    db::Database& d = *TavrelGlobal::gLedgerDb;
    const auto number = [&](const QString& sql) { return d.scalar(sql).toLongLong(); };
    const qint64 records = number(QStringLiteral("SELECT count(*) FROM PostedReconciliations"));
    const qint64 income = number(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber = 4000 AND Journal = 'Bank'"));
    const qint64 cash = number(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber = 1000 AND Journal = 'Bank'"));
    const qint64 differences = number(QStringLiteral("SELECT count(*) FROM Transactions WHERE AccountNumber = 4000 AND Journal = 'Receipts'"));
    const qint64 reconciled = number(QStringLiteral("SELECT count(*) FROM Transactions WHERE Journal = 'Receipts' AND RecFlag <> 0 "
                                                    "AND AccountNumber = 1000"));
    const qint64 ledgerCash = number(QStringLiteral("SELECT coalesce(sum(Amount), 0) FROM Transactions WHERE AccountNumber = 1000"));
    const qint64 balanceCash = number(QStringLiteral("SELECT coalesce(sum(C_Month02), 0) FROM Balances WHERE AccountNumber = 1000"));
    const qint64 ledgerIncome = number(QStringLiteral("SELECT coalesce(sum(Amount), 0) FROM Transactions WHERE AccountNumber = 4000"));
    const qint64 balanceIncome = number(QStringLiteral("SELECT coalesce(sum(C_Month02), 0) FROM Balances WHERE AccountNumber = 4000"));
    const bool fileLeft = QFile::exists(savedFilePath(kCompany, kDepartment, kStatement));
    // Before the posting the ledger deposits are not in Balances (setup writes them as rows only).
    const qint64 itemsCash = qint64(kItems) * Currency::fromCents(5000).raw();
    const bool once = records == 1 && income == adjustments && cash == adjustments && differences == kItems / 2
                      && reconciled == kItems && balanceCash == ledgerCash - itemsCash
                      && balanceIncome == ledgerIncome;
    const bool none = records == 0 && income == 0 && cash == 0 && differences == 0 && reconciled == 0 && balanceCash == 0
                      && balanceIncome == 0;
    std::printf("check: records=%lld adjustmentRows=%lld/%lld differences=%lld reconciled=%lld file=%s -> %s\n",
                static_cast<long long>(records), static_cast<long long>(income), static_cast<long long>(cash),
                static_cast<long long>(differences), static_cast<long long>(reconciled), fileLeft ? "left" : "gone",
                once ? "posted once" : none ? "not posted" : "FAULT");
    return once ? 0 : none ? 5 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: killtrial_recon setup|post|check FOLDER [n]\n");
        return 64;
    }
    const QString mode = args[1], folder = args[2];
    const int n = args.size() > 3 ? args[3].toInt() : 400;
    int result = 64;
    try {
        if (mode == u"setup") result = setup(folder, n);
        else if (mode == u"post") result = post(folder, args.size() > 3 ? n : 0);
        else if (mode == u"check") result = check(folder, n);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(mode), qPrintable(e.description()));
        result = 4;
    }
    // The databases close while Qt is still there.
    TavrelGlobal::gLedgerDb.reset();
    TavrelGlobal::gHestraDb.reset();
    return result;
}
