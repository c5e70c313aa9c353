#pragma once
// The rules of the vendor windows apart from the windows: the list buttons' refusals, saving a
// vendor, deleting one, and a vendor's default distribution lines (VendorCategories).
#include "platform/Currency.h"
#include "platform/Db.h"
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace VendorMaster {

inline const QString ListTitle = QStringLiteral("Vendors");
inline const QString DetailTitle = QStringLiteral("Vendor Detail");
inline const QString CategoriesTitle = QStringLiteral("Vendor Categories");

// The list buttons without a selection: the message, beep first.
enum class Refusal { Edit, Delete, Categories };
void refuse(Refusal which);

// What the detail window typed, for the checks made before anything is written: a text past
// its field's width and an amount that is not money are refused with a message.
struct VendorFields {
    QString VendorName, Name2, Street, City, State, Zip, Telephone, FederalID, StateID, Comment;
    QString CurrentPurchases, PriorYearPurchases;
};
std::optional<QString> checkFields(const VendorFields& typed);   // the refusal's text

// SAVE of the detail window: checks, then adds a row (addMode) or edits the current one, lets
// fill copy the window's fields in, sets Journal when one is chosen (journal not null) and
// writes the row. A failure is reported and leaves the table and the window as they were.
using FillRecord = std::function<void(db::Recordset&)>;
bool saveVendor(db::Recordset& record, bool addMode, const VendorFields& typed, const FillRecord& fill,
                const std::optional<QString>& journal);

// The vendor's VendorName and Comment; empty when the vendor or the field is missing.
QString vendorName(db::Database& d, qint32 vendor);
QString vendorComment(db::Database& d, qint32 vendor);
// The record the detail window edits: the vendor's row (EDIT), or the table to add to (ADD).
db::Recordset openVendor(db::Database& d, qint32 vendor);
db::Recordset openVendorsForAdd(db::Database& d);

// What deleting the vendor leaves behind: how many open invoices and templates it has, and
// that they stay; nullopt when it has none.
std::optional<QString> invoicesLeftBehind(db::Database& d, qint32 vendor);
// DELETE: tells what stays behind, then asks "Delete Vendor (" + entry + ")"; true when deleted.
bool deleteVendor(db::Database& d, qint32 vendor, const QString& listEntry);

// One default distribution line. Company -1 or 0 and department 0 stand for the invoice's own.
struct CategoryLine {
    qint32 company = -1;
    qint32 department = 0;
    qint32 account = 0;
    Currency amount;
    QString journal = QStringLiteral(" ");   // a single blank: none
};
std::vector<CategoryLine> readCategories(db::Database& d, qint32 vendor);

// A grid row as the categories window read it: the keys of the chosen items (null: none) and
// the amount cell's text.
struct CategoryRow {
    QVariant company;
    QVariant department;
    QVariant account;
    QString amount;
    QString journal;
};
// SAVE: replaces the vendor's lines by one per row with an account, in one transaction
// (company -1 when empty, department 0, amount 0, journal a single blank). Amounts that are not
// money are refused first. True when stored; a failure is reported and keeps the old lines.
bool saveCategories(db::Database& d, qint32 vendor, const std::vector<CategoryRow>& rows);

}  // namespace VendorMaster
