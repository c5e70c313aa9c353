#include "core/forms/Binder.h"
#include "core/DorvGlobal.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/ListSearch.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/MultiColumnList.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <cmath>
#include <optional>

namespace DorvGlobal {
namespace {

using db::FieldType;

constexpr int NoMaxLength = 32767;   // QLineEdit's "unlimited"

bool isText(FieldType t) { return t == FieldType::Text || t == FieldType::Memo; }

// ---- line edits (the Tessary field is reached late-bound by its own member names) ----------

int maxLengthOf(const QLineEdit* edit)
{
    // Property names are case-sensitive, so "MaxLength" finds the control's own property and not
    // QLineEdit's maxLength. A result of 0 means no limit.
    const QVariant own = edit->property("MaxLength");
    if (own.isValid()) return own.toInt();
    return edit->maxLength() >= NoMaxLength ? 0 : edit->maxLength();
}

void showText(QLineEdit* edit, const QString& text)
{
    // A value wider than the field is shown whole: cut or blanked, it would be saved back wrong.
    const int limit = maxLengthOf(edit);
    if (limit > 0 && text.size() > limit) {
        // Setting an undeclared name would only create a dynamic property, hence the test.
        // QLineEdit cuts text beyond its limit, so the limit is raised before the text is set, and
        // it stays raised for later records: a limit of 10 and a text of 14 give 14.
        if (edit->metaObject()->indexOfProperty("MaxLength") >= 0) edit->setProperty("MaxLength", int(text.size()));
        else edit->setMaxLength(int(text.size()));
    }
    if (edit->metaObject()->indexOfProperty("Text") >= 0) edit->setProperty("Text", text);
    else edit->setText(text);
}

// lpad to the field's width, but never to nothing: a wide amount keeps all its digits.
QString padded(const QString& formatted, int width)
{
    const QString p = lpad(formatted, width);
    return p.isEmpty() ? formatted : p;
}

// ---- values -------------------------------------------------------------------------------

// The value of a number field from a text as Val reads it; none when the field cannot hold it.
std::optional<QVariant> numberFor(FieldType type, const QString& text)
{
    switch (type) {
    case FieldType::Currency:
        return QVariant::fromValue(Vb::ValCurrency(text));
    case FieldType::Single:
    case FieldType::Double:
        return QVariant(Vb::Val(text));
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Counter: {
        const double v = Vb::Val(text);
        // A coarse gate that keeps NaN, infinity and huge values away from CLng; the exact limits
        // of each type follow, so that 256 gives none for a Byte and 40000 none for an Integer.
        if (!std::isfinite(v) || std::fabs(v) > 2147483648.0) return std::nullopt;
        const qint64 n = Vb::CLng(v);
        const qint64 low = type == FieldType::Byte ? 0 : type == FieldType::Integer ? -32768 : -2147483648LL;
        const qint64 high = type == FieldType::Byte ? 255 : type == FieldType::Integer ? 32767 : 2147483647LL;
        if (n < low || n > high) return std::nullopt;
        return QVariant::fromValue<qint64>(n);
    }
    default:
        return std::nullopt;
    }
}

QString plainText(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return QString();
    if (value.typeId() == QMetaType::QString) return value.toString();
    return Vb::Format(value, QString());
}

QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    return QDate();
}

// A date typed as text: blank or the bare "  /  /    " mask is no date; anything else must be
// a real one, or it is refused with a message instead of being stored.
bool writeDateText(db::Recordset& record, const QString& field, const QString& text)
{
    QString rest = text;
    rest.remove(QLatin1Char(' ')).remove(QLatin1Char('/')).remove(QLatin1Char('_'));
    if (rest.isEmpty()) {
        record.setValue(field, QVariant());
        return true;
    }
    const QString typed = text.trimmed();
    const QDate date = Vb::parseDate(typed);
    if (!date.isValid()) {
        MsgBox(QStringLiteral("%1 is not a valid date. Enter the date as MM/DD/YYYY.").arg(typed),
               Msg::OKOnly, TavrelGlobal::AppTitle);   // a notice, not an error to log
        return false;
    }
    record.setValue(field, date);
    return true;
}

void writeText(db::Recordset& record, const QString& field, const QString& text, int maxLength)
{
    try {
        record.setValue(field, rpad(text, maxLength));
    } catch (const AppError& e) {
        // The blanks the field's width adds must never cost the entry itself.
        if (e.number() != JetError::FieldTooSmall || maxLength <= 0) throw;
        // With a control 30 wide over a field of 20, "Smith" padded to 30 is refused and then
        // stored as typed. A text that is itself too wide throws again and reaches move_scr_tbl.
        record.setValue(field, text);
    }
}

// A right-justified or centred field shows its text behind blanks; the blanks are how it is
// shown, not part of the entry, so text is stored from its first character.
QString storedText(const QLineEdit* edit, FieldType type)
{
    const QVariant justify = edit->property("Justify");
    if (!isText(type) || !justify.isValid() || justify.toInt() == 0) return edit->text();
    QString text = edit->text();
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u' ') ++first;
    return text.mid(first);
}

// Writes a control's text into the field by the field's type; false when a date was refused.
bool writeFromText(db::Recordset& record, const QString& field, FieldType type, const QString& text,
                   int maxLength)
{
    if (isText(type)) {
        writeText(record, field, text, maxLength);
    } else if (type == FieldType::Date) {
        return writeDateText(record, field, text);
    } else if (const auto n = numberFor(type, text)) {
        record.setValue(field, *n);
    }
    return true;
}

void setRadio(QRadioButton* button, bool on)
{
    if (on || !button->isChecked()) {
        button->setChecked(on);
        return;
    }
    // Qt keeps the chosen button of an exclusive group chosen; a record saying false wins.
    if (QButtonGroup* group = button->group(); group && group->exclusive()) {
        // With exclusivity lifted the checked button can be cleared; restoring it afterwards
        // checks no other button, so the group may end with none chosen.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else {
        // Without an exclusive group, autoExclusive ties a button to its siblings in the same
        // parent; the old setting is put back.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
}

// ---- the two-column lists: column 1 of the selected row holds the key ---------------------

template <class List>
std::optional<QString> keyColumn(const List* list)
{
    const int row = list->currentRow();
    // No selected row gives no value, which is different from an empty one: the field then stays
    // untouched.
    if (row < 0) return std::nullopt;
    const QString text = list->text(row, 1);
    if (!text.isEmpty()) return text;
    const QVariant key = list->key(row);
    if (key.isValid() && !key.isNull()) return key.toString();
    return std::nullopt;
}

template <class List>
void writeFromKeyColumn(db::Recordset& record, const QString& field, FieldType type, const List* list)
{
    const auto text = keyColumn(list);
    if (!text) return;
    if (isText(type)) record.setValue(field, *text);
    else if (type != FieldType::Date && type != FieldType::Boolean)
        if (const auto n = numberFor(type, *text)) record.setValue(field, *n);
}

template <class List>
void showInKeyColumn(List* list, FieldType type, const QVariant& value)
{
    if (type == FieldType::Boolean || type == FieldType::Date) return;
    // Searches the column that keyColumn reads first, so what is shown can be written back
    // unchanged.
    list->search(plainText(value), 1, listsearch::Match::Exact);
}

// ---- plain lists: item text, with the key kept as item data -------------------------------

QVariant itemKey(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QVariant() : combo->itemData(combo->currentIndex(), Qt::UserRole);
}

QVariant itemKey(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    // In a QListWidget the current item and the selection are separate, so an item counts only
    // when it is both.
    return item && item->isSelected() ? item->data(Qt::UserRole) : QVariant();
}

QString itemText(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

bool writeFromPlainList(db::Recordset& record, const QString& field, FieldType type, const QString& text,
                        const QVariant& key)
{
    if (type == FieldType::Boolean) return true;
    if (!isText(type) && type != FieldType::Date && key.isValid() && !key.isNull()) {
        // A row reading "Open" with key 3 stores 3 in a number field, not the text. Text and date
        // fields take the row's text even when it has a key.
        if (const auto n = numberFor(type, key.toString())) record.setValue(field, *n);
        return true;
    }
    return writeFromText(record, field, type, text, 0);
}

// The row of a plain list that shows the value: by key for numbers when rows carry keys,
// else by text. -1 when none.
template <class RowText, class RowKey>
int rowFor(int rows, RowText textOf, RowKey keyOf, FieldType type, const QVariant& value)
{
    if (!isText(type)) {
        bool keyed = false;
        for (int r = 0; r < rows; ++r) {
            const QVariant key = keyOf(r);
            if (!key.isValid() || key.isNull()) continue;
            keyed = true;
            if (listsearch::sameKey(key, value) || key.toString() == plainText(value)) return r;
        }
        if (keyed) return -1;
    }
    const QString wanted = type == FieldType::Date ? Vb::dateText(dateOf(value))
                                                   : Vb::RTrim(plainText(value));
    for (int r = 0; r < rows; ++r)
        if (textOf(r) == wanted) return r;
    return -1;
}

void showInCombo(QComboBox* combo, FieldType type, const QVariant& value)
{
    if (type == FieldType::Boolean) return;
    const int row = rowFor(combo->count(), [&](int r) { return combo->itemText(r); },
                           [&](int r) { return combo->itemData(r, Qt::UserRole); }, type, value);
    combo->setCurrentIndex(row);
    if (row < 0 && combo->isEditable())
        combo->setEditText(type == FieldType::Date ? Vb::dateText(dateOf(value))
                                                   : Vb::RTrim(plainText(value)));
}

void showInList(QListWidget* list, FieldType type, const QVariant& value)
{
    if (type == FieldType::Boolean) return;
    const int row = rowFor(list->count(), [&](int r) { return list->item(r)->text(); },
                           [&](int r) { return list->item(r)->data(Qt::UserRole); }, type, value);
    // Clearing first drops rows left selected from the previous record in a multi-selection list.
    // The row found is made current and selected, as itemKey and itemText require.
    list->clearSelection();
    list->setCurrentRow(row);
    if (row >= 0) list->item(row)->setSelected(true);
}

// ---- one control each way -----------------------------------------------------------------

// The text a text control shows for the field's value.
QString shownText(FieldType type, const QVariant& value, const QString& currentText, int maxLength)
{
    if (value.isNull() || !value.isValid()) return QString();
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return Vb::RTrim(value.toString());
    case FieldType::Currency:
        return padded(Vb::Format(value, c_format(maxLength)), maxLength);
    case FieldType::Date:
        return Vb::dateText(dateOf(value));
    case FieldType::Single:
        return padded(Vb::Format(value, currentText.isEmpty() ? QString() : m_format(currentText)), maxLength);
    default:
        return Vb::RTrim(plainText(value));
    }
}

bool writeControl(db::Recordset& record, QWidget* control, const QString& field, FieldType type)
{
    if (type == FieldType::Binary) return true;
    if (auto* list = qobject_cast<MultiColumnList*>(control)) {
        writeFromKeyColumn(record, field, type, list);
    } else if (auto* combo = qobject_cast<MultiColumnCombo*>(control)) {
        writeFromKeyColumn(record, field, type, combo);
    } else if (auto* plainCombo = qobject_cast<QComboBox*>(control)) {
        return writeFromPlainList(record, field, type, plainCombo->currentText(), itemKey(plainCombo));
    } else if (auto* plainList = qobject_cast<QListWidget*>(control)) {
        return writeFromPlainList(record, field, type, itemText(plainList), itemKey(plainList));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (type == FieldType::Boolean) record.setValue(field, check->checkState() == Qt::Checked);
    } else if (auto* option = qobject_cast<QRadioButton*>(control)) {
        if (type == FieldType::Boolean) record.setValue(field, option->isChecked());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (type != FieldType::Boolean) return writeFromText(record, field, type, storedText(edit, type), maxLengthOf(edit));
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        if (type != FieldType::Boolean) return writeFromText(record, field, type, rich->toPlainText(), 0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        if (type != FieldType::Boolean) return writeFromText(record, field, type, plain->toPlainText(), 0);
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        if (type == FieldType::Date) record.setValue(field, picker->date());
    }
    return true;
}

void showControl(QWidget* control, FieldType type, const QVariant& value)
{
    if (type == FieldType::Binary) return;
    // A null value is false here, so boxes and option buttons are cleared.
    const bool yes = type == FieldType::Boolean && value.toBool();
    if (auto* list = qobject_cast<MultiColumnList*>(control)) {
        showInKeyColumn(list, type, value);
    } else if (auto* combo = qobject_cast<MultiColumnCombo*>(control)) {
        showInKeyColumn(combo, type, value);
    } else if (auto* plainCombo = qobject_cast<QComboBox*>(control)) {
        showInCombo(plainCombo, type, value);
    } else if (auto* plainList = qobject_cast<QListWidget*>(control)) {
        showInList(plainList, type, value);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (type == FieldType::Boolean) check->setCheckState(yes ? Qt::Checked : Qt::Unchecked);
    } else if (auto* option = qobject_cast<QRadioButton*>(control)) {
        if (type == FieldType::Boolean) setRadio(option, yes);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (type != FieldType::Boolean) showText(edit, shownText(type, value, edit->text(), maxLengthOf(edit)));
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        if (type != FieldType::Boolean) rich->setPlainText(shownText(type, value, QString(), 0));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        if (type != FieldType::Boolean) plain->setPlainText(shownText(type, value, QString(), 0));
    } else if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) {
        if (type == FieldType::Date && dateOf(value).isValid()) picker->setDate(dateOf(value));
    }
}

bool isRichText(const QWidget* control)
{
    // Plain multi-line editors count as well, despite the name. move_scr_tbl uses this to write
    // them even when disabled.
    return qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control);
}

// A control's own Enabled, as the form designer set it (not its container's).
bool ownEnabled(const QWidget* control) { return !control->testAttribute(Qt::WA_ForceDisabled); }

}  // namespace

QString boundField(const QObject* control)
{
    // A control without the property gives an empty name, which both directions treat as unbound.
    return control ? control->property("Tag").toString() : QString();
}

bool move_scr_tbl(db::Recordset& record, QWidget* form)
{
    bool allWritten = true;
    if (!form) return allWritten;
    // findChildren searches the whole tree, so controls inside frames and tabs are reached too;
    // widgets without a Tag drop out below.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // A disabled control is skipped so that what it shows does not overwrite the field.
        if (!ownEnabled(control) && !isRichText(control)) continue;
        const QString field = boundField(control);
        if (field.isEmpty()) continue;
        try {
            const int pos = record.fieldIndex(field);
            if (pos < 0) continue;
            // One refusal does not stop the loop: the remaining controls are still written and
            // each problem gets its own message.
            if (!writeControl(record, control, record.fieldName(pos), record.fieldType(pos))) allWritten = false;
        } catch (const AppError& e) {
            // A value the field refuses (text wider than the field, a number out of its range)
            // is not stored, and the caller is told so that it saves nothing of this record.
            LogError::ReportError(e, QStringLiteral("The %1 entry was not saved.").arg(field), Msg::OKOnly,
                                  TavrelGlobal::AppTitle);
            allWritten = false;
        }
    }
    return allWritten;
}

void move_tbl_scr(db::Recordset& record, QWidget* form)
{
    if (!form) return;
    // Disabled controls are not skipped here, unlike in move_scr_tbl, since they still have to
    // show the record.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const QString field = boundField(control);
        if (field.isEmpty()) continue;
        try {
            const int pos = record.fieldIndex(field);
            if (pos < 0) continue;
            showControl(control, record.fieldType(pos), record.value(pos));
        } catch (const AppError&) {
            // No current record or an unreadable value: the control keeps what it shows.
        }
    }
}

}  // namespace DorvGlobal
