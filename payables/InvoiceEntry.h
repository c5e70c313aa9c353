#pragma once
// The rules of the "Invoice" window apart from the window: checking what was typed, the
// discount rule, and the save. A save checks and asks first (the duplicate warning, the
// distribution window) and then writes the invoice, its distribution lines and its memo in one
// short transaction, so no question is ever up while other workstations wait to write.
#include "payables/DistributionEntry.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QString>
#include <functional>
#include <optional>

namespace InvoiceEntry {

inline const QString Title = QStringLiteral("Invoices");
inline const QString PackTitle = QStringLiteral("Invoice");     // a failure packing the window into the row
constexpr int NumberWidth = 32;
// The largest amount an invoice field takes: below 100,000,000, as the invoice window always has.
constexpr Currency LargestAmount = Currency::fromRaw(100000000LL * Currency::Scale - 1);
constexpr int MemoWidth = 60;

// The window's fields as typed; an empty date or amount is empty text.
struct Form {
    std::optional<qint32> vendor;
    QString invoiceNumber;
    QString date, dueDate, checkDate;         // "MM/DD/YYYY" or empty
    QString amount, allowance, discount, checkNumber, amountToPay, amountPaid;
    std::optional<qint32> company, department;
    int payFlag = -1;                         // list index; -1 none (frequency in batch mode)
    int checkGroup = -1;                      // 0 to 99; -1 none
    QString memo;
    std::optional<qint32> account;            // the single account chosen in "Distributions"
    std::optional<QString> journal;           // the journal chosen beside it
};

// The refusal of what was typed, nullopt when it can be saved.
std::optional<QString> check(const Form& form);

// DiscountAmount: with a check number the discount field is the amount; otherwise a percent
// of (amount - allowance), rounded to the cent, halves to even.
Currency discountAmount(Currency discount, Currency amount, Currency allowance, qint32 checkNumber);

// Shows the distribution window modally on the invoice and the lines it holds; gives back the
// lines its SAVE chose, nullopt when it was left without saving. No transaction is open meanwhile.
using ShowDistributions = std::function<std::optional<std::vector<DistributionEntry::Line>>(
    const DistributionEntry::Invoice&, const std::vector<DistributionEntry::Line>&)>;

struct Context {
    TavrelGlobal::InvoiceBook book;           // the invoices, or the templates of one batch
    std::optional<qint64> loadedKey;          // edit mode: the invoice shown
    bool splitsOpen = false;                  // "Show Splits": the distribution window opens after the save
    ShowDistributions showDistributions;
};

struct Result {
    enum Status {
        Saved,
        Refused,     // bad input or a number the vendor has already: told, nothing stored, window stays
        Declined,    // No to the duplicate warning: nothing stored, the window closes as after a save
        Failed,      // reported and rolled back: the window stays with what was typed
    } status = Failed;
    qint64 invoiceKey = 0;
    qint32 batchNumber = 0;                   // taken from Control.GLBatchNumber, used up in every case
    Currency amount;                          // as stored (an amount of 0 takes the lines' sum)
    Currency distributionTotal;
    bool allocationComplete = false;
    bool posted = false;                      // a pre-paid invoice was posted (a failed posting is told)
};
Result save(db::Database& d, const Form& form, const Context& context);

}  // namespace InvoiceEntry
