// Bank reconciliation benchmark.
//
//   build/bench/bench_recon [items]      (default 50000)
//
// Builds a ledger in a temporary folder whose cash account of one company and department holds
// `items` open items: three in five ledger deposits and debits, two in five printed checks with
// two detail rows each. It measures opening the reconciliation on them (the open-item query and
// the grid filled with every row) beside the plain SQL that reads the same items, and prints
// both with their ratio, time and peak memory. Goal: the grid filled well under 2 s.
#include "bench/BenchSupport.h"
#include "checks/BankRec.h"
#include "checks/forms/BankRecGrid.h"
#include "core/TavrelGlobal.h"
#include "data/Schema.h"
#include "platform/Db.h"
#include "platform/ui/SpreadGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

using namespace bench;

namespace {

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir folder;
    auto ledger = DataFolder::createLedgerDb(folder.filePath(QStringLiteral("tavrel.mdb")));
    TavrelGlobal::gLedgerDb = ledger;
    TavrelGlobal::VersionCheck();
    db::Database& d = *ledger;
    d.execute(QStringLiteral("INSERT INTO Vendors (VendorNumber, VendorName) VALUES (1, 'Acme Plumbing')"));
    const QDate start(2025, 1, 1);
    {
        db::Transaction txn(d);
        int check = 1000;
        for (int i = 0; i < items; ++i) {
            const QDate date = start.addDays(i % 365);
            if (i % 5 < 3) {
                d.execute(QStringLiteral("INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, Date, "
                                         "Description, CheckNumber, Amount, RecFlag) VALUES (1, 10, 1000, ?, 'Item', 0, ?, 0)"),
                          {date, QVariant::fromValue(Currency::fromCents(i % 2 ? 12345 : -6789))});
            } else {
                ++check;
                for (int seq = 0; seq <= 2; ++seq)
                    d.execute(QStringLiteral("INSERT INTO ApChecks (Company, Department, CheckNumber, Sequence, Date, Amount, "
                                             "\"Vendor/Account\", ReconFlag) VALUES (1, 10, ?, ?, ?, ?, ?, 0)"),
                              {check, seq, date, QVariant::fromValue(Currency::fromCents(seq ? 2500 : 0)), seq ? 6000 : 1});
            }
        }
        txn.commit();
    }
    const QDate statement(2025, 12, 31);
    qint64 plainRows = 0;
    const Measure plain = measure([&] {
        db::Query a = d.query(QStringLiteral("SELECT IndexNumber, Date, Amount, Description FROM Transactions WHERE CompanyNumber = 1 "
                                             "AND DepartmentNumber = 10 AND AccountNumber = 1000 AND CheckNumber = 0 AND Date < ? "
                                             "AND RecFlag = 0 ORDER BY Date"), {statement.addDays(1)});
        while (a.next()) ++plainRows;
        db::Query b = d.query(QStringLiteral("SELECT h.CheckNumber, h.Date, SUM(x.Amount), v.VendorName FROM ApChecks h "
                                             "JOIN ApChecks x ON x.Company = h.Company AND x.Department = h.Department "
                                             "AND x.CheckNumber = h.CheckNumber AND x.Sequence <> 0 "
                                             "LEFT JOIN Vendors v ON v.VendorNumber = h.\"Vendor/Account\" WHERE h.Company = 1 "
                                             "AND h.Department = 10 AND h.Sequence = 0 AND h.Date < ? AND h.ReconFlag = 0 "
                                             "GROUP BY h.CheckNumber ORDER BY h.CheckNumber"), {statement.addDays(1)});
        while (b.next()) ++plainRows;
    });
    SpreadGrid grid;
    size_t shown = 0;
    const Measure open = measure([&] {
        const BankRec::Rows rows = BankRec::openItems(d, 1, 10, 1000, statement);
        BankRecGrid::fillGrid(grid, rows);
        shown = rows.size();
    });
    std::printf("open %zu items, grid filled %8.3f s  +%7ld kB peak | plain SQL (%lld rows) %8.3f s  +%7ld kB | "
                "ratio %.2f (goal: well under 2 s)\n",
                shown, open.seconds, open.peakKb, static_cast<long long>(plainRows), plain.seconds, plain.peakKb,
                open.seconds / plain.seconds);
    TavrelGlobal::gLedgerDb.reset();
    return shown == size_t(items) ? 0 : 1;
}
