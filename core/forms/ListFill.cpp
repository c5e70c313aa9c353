/*
 * Fills list widgets of four kinds from loaded rows and looks rows up by their text. A named
 * loader finds its widget in the form, asks for rows in the shape the widget's tag calls for and
 * passes them to fillList; when the form has no such widget it does nothing. getAccounts takes the
 * widget itself and also reports a count. fillList stores each key beside its row, and on plain
 * lists SearchList reads that stored key as column 1.
 */
#include "core/forms/ListFill.h"
#include "core/LogError.h"
#include "platform/ui/ListSearch.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/MultiColumnList.h"
#include <QComboBox>
#include <QListWidget>

namespace TavrelGlobal {
namespace {

// A row without a key stays one cell wide even in an "FP" list, so no empty key cell is added.
QStringList columnsOf(const ListRow& row, bool fp)
{
    if (fp && row.key.isValid() && !row.key.isNull()) return {row.text, row.key.toString()};
    return {row.text};
}

QWidget* namedList(QWidget* form, const char* name)
{
    return form ? form->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// Text of a plain list's row by column: 0 the shown text, 1 the key.
QString plainColumn(const QString& text, const QVariant& key, int column)
{
    // Any other column, or a missing key, reads as empty text rather than failing.
    if (column == 0) return text;
    if (column == 1 && key.isValid() && !key.isNull()) return key.toString();
    return QString();
}

}  // namespace

bool isFPList(const QWidget* list)
{
    return list && list->property("Tag").toString() == FPTag;
}

void fillList(QWidget* list, const QList<ListRow>& rows)
{
    // Only the multi-column kinds use the tag here; a plain combo or list shows the text alone and
    // keeps the key as item data.
    const bool fp = isFPList(list);
    if (auto* multi = qobject_cast<MultiColumnList*>(list)) {
        multi->clear();
        for (const ListRow& row : rows) multi->addRow(columnsOf(row, fp), row.key);
        multi->setCurrentRow(-1);
    } else if (auto* multiCombo = qobject_cast<MultiColumnCombo*>(list)) {
        multiCombo->clearRows();
        for (const ListRow& row : rows) multiCombo->addRow(columnsOf(row, fp), row.key);
        multiCombo->setCurrentRow(-1);
    } else if (auto* combo = qobject_cast<QComboBox*>(list)) {
        combo->clear();
        for (const ListRow& row : rows) combo->addItem(row.text, listsearch::normalisedKey(row.key));
        // Qt makes the first item added to an empty combo the current one, so the choice is taken
        // back after filling.
        combo->setCurrentIndex(-1);
        // Typed text need not belong to any item, so it is cleared separately.
        if (combo->isEditable()) combo->clearEditText();
    } else if (auto* plain = qobject_cast<QListWidget*>(list)) {
        plain->clear();
        for (const ListRow& row : rows) {
            // Giving the list as parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(row.text, plain);
            item->setData(Qt::UserRole, listsearch::normalisedKey(row.key));
        }
        plain->setCurrentRow(-1);
    }
}

void GetCompanies(QWidget* form)
{
    if (QWidget* list = namedList(form, "lstCompanies")) fillList(list, companyRows(isFPList(list)));
}

void GetDepartments(QWidget* form, qint32 companyNumber)
{
    if (QWidget* list = namedList(form, "lstDepartments"))
        fillList(list, departmentRows(isFPList(list), companyNumber));
}

// The result is the count accountRows reports, not the widget's own row count. A null list gives 0
// and loads nothing.
qint32 getAccounts(QWidget* list, int orderCode, const QString& majorCategory)
{
    if (!list) return 0;
    const AccountRows accounts = accountRows(isFPList(list), orderCode, majorCategory);
    fillList(list, accounts.rows);
    return accounts.count;
}

void GetVendors(QWidget* form)
{
    if (QWidget* list = namedList(form, "lstVendors")) fillList(list, vendorRows(isFPList(list)));
}

void GetJournals(QWidget* form)
{
    if (QWidget* list = namedList(form, "lstJournals")) fillList(list, journalRows(isFPList(list)));
}

void GetJrnBatches(QWidget* form)
{
    if (QWidget* list = namedList(form, "lstBatch")) fillList(list, jrnBatchRows(isFPList(list)));
}

// For a plain row "Cash" with key 12, searching "12" in column 1 and returning column 0 gives
// "Cash". An empty result does not prove that nothing was found: the matched row's return column
// may be empty, or the widget may be of another kind.
QString SearchList(QWidget* list, const QString& text, int searchColumn, int returnColumn)
{
    const Proc proc("TavrelGlobal_SearchList");
    using listsearch::Match;
    if (auto* multi = qobject_cast<MultiColumnList*>(list)) {
        const int row = multi->search(text, searchColumn, Match::Exact);
        return row < 0 ? QString() : multi->text(row, returnColumn);
    }
    if (auto* multiCombo = qobject_cast<MultiColumnCombo*>(list)) {
        const int row = multiCombo->search(text, searchColumn, Match::Exact);
        return row < 0 ? QString() : multiCombo->text(row, returnColumn);
    }
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        const auto column = [&](int r, int c) {
            return plainColumn(combo->itemText(r), combo->itemData(r, Qt::UserRole), c);
        };
        const int row = listsearch::findRow(combo->count(), [&](int r) { return column(r, searchColumn); }, text,
                                            Match::Exact);
        // The index is set before the result is tested, so a failed search also drops the earlier
        // choice.
        combo->setCurrentIndex(row);
        return row < 0 ? QString() : column(row, returnColumn);
    }
    if (auto* plain = qobject_cast<QListWidget*>(list)) {
        const auto column = [&](int r, int c) {
            return plainColumn(plain->item(r)->text(), plain->item(r)->data(Qt::UserRole), c);
        };
        const int row = listsearch::findRow(plain->count(), [&](int r) { return column(r, searchColumn); }, text,
                                            Match::Exact);
        // Whether setCurrentRow also selects the row depends on the list's selection mode, so the
        // old selection is cleared and the found row is selected explicitly.
        plain->clearSelection();
        plain->setCurrentRow(row);
        if (row >= 0) plain->item(row)->setSelected(true);
        return row < 0 ? QString() : column(row, returnColumn);
    }
    return QString();
}

}  // namespace TavrelGlobal
