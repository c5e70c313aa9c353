#pragma once
// The shared list loaders on widgets: each fills a form's list by its fixed name from the rows
// of core/ListLoaders.h. A list is a QListWidget, a QComboBox, a MultiColumnList or a
// MultiColumnCombo; one whose "Tag" property is "FP" takes two-column rows (text, key). Every
// item keeps its record's key as item data (Qt::UserRole), so a window reads the key back
// with no search. After a fill no row is selected.
#include "core/ListLoaders.h"
#include <QList>
#include <QString>

class QWidget;

namespace TavrelGlobal {

bool isFPList(const QWidget* list);
// Empties the list (and a combo's typed text), then adds the rows in order.
void fillList(QWidget* list, const QList<ListRow>& rows);

void GetCompanies(QWidget* form);                                    // form's lstCompanies
void GetDepartments(QWidget* form, qint32 companyNumber = 0);       // form's lstDepartments
qint32 getAccounts(QWidget* list, int orderCode = 0, const QString& majorCategory = QString());
void GetVendors(QWidget* form);                                      // form's lstVendors
void GetJournals(QWidget* form);                                     // form's lstJournals
void GetJrnBatches(QWidget* form);                                   // form's lstBatch

// Finds the first row whose searchColumn text is exactly the text, makes it the current and
// selected row and returns its returnColumn text. Nothing found: no row is selected and the
// result is empty. On a plain list column 0 is the item's text and column 1 its key.
QString SearchList(QWidget* list, const QString& text, int searchColumn, int returnColumn);

}  // namespace TavrelGlobal
