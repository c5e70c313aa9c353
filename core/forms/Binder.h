#pragma once
// The form-to-record binder: a control whose "Tag" property names a field of the record is
// bound to that field, and the field's type decides how its value is shown and read back.
//
// Controls and what they carry:
//  - QLineEdit (and the Tessary field, which is one), QTextEdit, QPlainTextEdit: their text;
//  - QCheckBox: ticked is true (yes/no fields only); QRadioButton: chosen is true;
//  - MultiColumnList / MultiColumnCombo: the key column (column 1) of the selected row;
//  - QComboBox, QListWidget: the current item's text, or its key (Qt::UserRole) for numbers;
//  - QDateEdit: its date.
// A tag that names no field ("FP" on the loaders' lists, for one) leaves the control alone.
#include "platform/Db.h"
#include <QString>

class QObject;
class QWidget;

namespace DorvGlobal {

// The field name a control is bound to: its "Tag" property, empty when it has none.
QString boundField(const QObject* control);

// Copies every enabled bound control of the form into the current record. The caller has
// called addNew or edit before and updates after. A value the field refuses (a date text that
// is not a real date, a text wider than the field) is refused with a message and the field
// keeps its value; the result is then false, and the caller must not save the record.
bool move_scr_tbl(db::Recordset& record, QWidget* form);

// Copies the current record into every bound control of the form, enabled or not.
void move_tbl_scr(db::Recordset& record, QWidget* form);

}  // namespace DorvGlobal
