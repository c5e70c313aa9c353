/*
 * Walks the child widgets of a window, sorts each into a kind of value, and turns that value into
 * a string for the form settings or back again. Saving and recalling share the same walk and the
 * same key of form name, control name and index, so a value is found again as long as those names
 * stay the same. The kind chosen during the walk picks the helper that reads or writes the widget,
 * and the static casts rely on that choice. No state is kept here between calls.
 */
#include "core/forms/StoreForm.h"
#include "core/FormSettings.h"
#include "platform/Db.h"
#include "platform/VbRuntime.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnList.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <optional>

namespace {

using FormSettings::Kind;

// QDateTimeEdit also covers QDateEdit, which derives from it. A widget that matches none of the
// classes, such as a frame or a spin box, gives an empty result, which tells the walk to look
// inside it instead.
std::optional<Kind> kindOf(const QWidget* w)
{
    if (qobject_cast<const QDateTimeEdit*>(w)) return Kind::Date;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return Kind::Text;
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QListWidget*>(w) || qobject_cast<const QTreeWidget*>(w))
        return Kind::ListRow;
    if (qobject_cast<const QCheckBox*>(w)) return Kind::Check;
    if (qobject_cast<const QRadioButton*>(w)) return Kind::Option;
    return std::nullopt;
}

// An unnamed form is filed under its class name, so two unnamed windows of one class share their
// stored values.
QString formName(const QWidget* form)
{
    return form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : form->objectName();
}

// Controls in the window's order; the parts inside a handled control (a combo's line edit) are
// not controls of their own.
void forEachControl(QWidget* parent, const std::function<void(QWidget*, Kind)>& visit)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // A dialog or menu parented to the form is a window of its own, so it is left out together
        // with its contents.
        if (!w || w->isWindow()) continue;
        const QString name = w->objectName();
        const std::optional<Kind> kind = kindOf(w);
        // A control without a name has no key to be stored under, and names starting with "qt_"
        // belong to Qt's inner parts, such as the line edit of a spin box.
        if (kind && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            visit(w, *kind);
            continue;
        }
        // This runs for widgets without a kind. An unnamed text box is therefore skipped without a
        // look at its children, while a group box is searched to any depth.
        if (!kind) forEachControl(w, visit);
    }
}

// Property names are case-sensitive: the "text" of an ordinary QLineEdit does not match, so this
// finds just the classes that declare "Text" themselves.
bool hasTextMember(const QWidget* w) { return w->metaObject()->indexOfProperty("Text") >= 0; }

QString textOf(const QWidget* w)
{
    if (hasTextMember(w)) return w->property("Text").toString();   // the entry field, late-bound
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return e->toPlainText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->toPlainText();
    return QString();
}

void setTextOf(QWidget* w, const QString& text)
{
    if (hasTextMember(w)) w->setProperty("Text", text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(w)) e->setPlainText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
}

// Gives -1 when no row is chosen, and that value is stored and recalled like any other row.
int rowOf(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentIndex();
    // In Qt the current row and the selected row are separate things. A row that merely has the
    // focus frame counts as no choice.
    if (auto* l = qobject_cast<const QListWidget*>(w)) return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
    if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
        const QTreeWidgetItem* item = t->currentItem();
        // An item below the top level has no top-level index, so it also comes out as -1. The cast
        // is there because Qt's lookup takes a non-const pointer, though it changes nothing.
        return item && item->isSelected() ? t->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
    }
    return -1;
}

int rowCountOf(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->count();
    if (auto* l = qobject_cast<const QListWidget*>(w)) return l->count();
    if (auto* t = qobject_cast<const QTreeWidget*>(w)) return t->topLevelItemCount();
    return 0;
}

// The caller checks the row first: -1 for none, or an index below rowCountOf.
void setRowOf(QWidget* w, int row)
{
    // Tested first, so that a MultiColumnList is set through its own setCurrentRow even if it also
    // matches one of the classes below.
    if (auto* m = qobject_cast<MultiColumnList*>(w)) {
        m->setCurrentRow(row);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(row);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        // The old selection is dropped first, so that a row of -1 leaves the list with nothing
        // selected.
        l->clearSelection();
        l->setCurrentRow(row);
    } else if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        t->clearSelection();
        t->setCurrentItem(row < 0 ? nullptr : t->topLevelItem(row));
    }
}

// Windows' check values: 0 unticked, 1 ticked, 2 grey.
QString checkValueOf(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Unchecked: return QStringLiteral("0");
    case Qt::Checked: return QStringLiteral("1");
    case Qt::PartiallyChecked: return QStringLiteral("2");
    }
    return QStringLiteral("0");
}

void setCheckValue(QCheckBox* box, const QString& value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // Empty or non-numeric text leaves the box alone, and so does a number other than 0, 1 or 2.
    if (!ok) return;
    if (v == 0) box->setCheckState(Qt::Unchecked);
    else if (v == 1) box->setCheckState(Qt::Checked);
    else if (v == 2) {
        // The box stays tristate from here on, so the user can click it back to grey.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
}

// An option button told "False" goes off even when it is the chosen one of its group.
void setOption(QRadioButton* button, bool on)
{
    // Turning a button on, or telling an unchecked one to stay off, needs no special steps.
    if (on || !button->isChecked()) {
        button->setChecked(on);
        return;
    }
    QButtonGroup* group = button->group();
    // Qt refuses to uncheck the chosen button of an exclusive set. The rule can come from a button
    // group or from autoExclusive among siblings, so both are noted, lifted for the change and
    // then put back.
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    if (groupExclusive) group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive) group->setExclusive(true);
}

}  // namespace

namespace TavrelGlobal {

void StoreForm(QWidget* form)
{
    if (!form) return;
    const QString name = formName(form);
    forEachControl(form, [&](QWidget* w, Kind kind) {
        QString value;
        switch (kind) {
        case Kind::Text: value = textOf(w); break;
        case Kind::ListRow: value = QString::number(rowOf(w)); break;
        case Kind::Check: value = checkValueOf(static_cast<QCheckBox*>(w)); break;
        case Kind::Option:
            value = static_cast<QRadioButton*>(w)->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        // The date alone is kept; a time held by the same widget is not stored.
        case Kind::Date: value = db::toStored(static_cast<QDateTimeEdit*>(w)->date()).toString(); break;
        }
        // The index is part of the key, so controls of one array that share a name keep separate
        // values.
        FormSettings::store(name, ControlArray::nameOf(w), ControlArray::indexOf(w), value);
    });
}

void RecallForm(QWidget* form)
{
    if (!form) return;
    const QString name = formName(form);
    forEachControl(form, [&](QWidget* w, Kind kind) {
        // Text is written whatever comes back, so an empty string blanks the field. The other
        // kinds check the value first and may leave the control as it is.
        const QString value = FormSettings::recall(name, ControlArray::nameOf(w), ControlArray::indexOf(w), kind);
        switch (kind) {
        case Kind::Text: setTextOf(w, value); break;
        case Kind::ListRow: {
            bool ok = false;
            const int row = value.trimmed().toInt(&ok);
            // A list with three rows accepts -1 to 2, and a stored 5 is ignored. The form must
            // therefore fill its lists before it calls RecallForm, or their rows are refused.
            if (ok && row >= -1 && row < rowCountOf(w)) setRowOf(w, row);
            break;
        }
        case Kind::Check: setCheckValue(static_cast<QCheckBox*>(w), value); break;
        case Kind::Option: {
            const QString v = value.trimmed();
            if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) setOption(static_cast<QRadioButton*>(w), true);
            else if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) setOption(static_cast<QRadioButton*>(w), false);
            break;
        }
        case Kind::Date: {
            const QDate date = Vb::parseDate(value);
            // Setting the date alone leaves the time part of the widget in place.
            if (date.isValid()) static_cast<QDateTimeEdit*>(w)->setDate(date);
            break;
        }
        }
    });
}

bool IsStored(const QWidget* form, const QWidget* control)
{
    return form && control
           && FormSettings::isStored(formName(form), ControlArray::nameOf(control), ControlArray::indexOf(control));
}

}  // namespace TavrelGlobal
