#pragma once
// The report option dialogs' memory: StoreForm saves every input control of a window when it
// closes, RecallForm puts the values back when it opens (keys in core/FormSettings.h). Text
// boxes and entry fields keep their text, lists and combos their selected row, check boxes their
// value (grey included), option buttons "True"/"False", date pickers their date; other controls
// are skipped. Every error is ignored: a value a control cannot take leaves it as it was.
class QWidget;

namespace TavrelGlobal {
void StoreForm(QWidget* form);
void RecallForm(QWidget* form);

// Whether the store holds a value for one control of the form (not so on a first opening).
bool IsStored(const QWidget* form, const QWidget* control);
}
