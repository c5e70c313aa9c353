#pragma once
// Where a dialog's last choices are kept: application "Tavrel", section "Forms_" & the window's
// name, one key per control, the control's name, "_" and its index in its control array (empty
// for a control that is not in one). Values are text; dates in one fixed form, so a stored
// date reads back the same whatever the locale.
#include <QString>
#include <optional>

namespace FormSettings {

enum class Kind {
    Text,       // text boxes and entry fields: the text
    ListRow,    // lists and combos: the selected row, -1 none
    Check,      // check boxes: 0 unticked, 1 ticked, 2 grey
    Option,     // option buttons: "True" or "False"
    Date,       // date pickers: the date
};

QString section(const QString& formName);
// The key of a control: its (array) name, "_" and its index in the array, or nothing after the
// "_" for a control that is in no array.
QString keyFor(const QString& controlName, std::optional<int> index);
// What a control shows when nothing is stored; a date picker shows today.
QString defaultFor(Kind kind);

// Errors of the store are swallowed: a control that cannot be saved is skipped.
void store(const QString& formName, const QString& controlName, std::optional<int> index, const QString& value);
QString recall(const QString& formName, const QString& controlName, std::optional<int> index, Kind kind);
// Whether anything is stored for the control: a dialog opened the first time has nothing.
bool isStored(const QString& formName, const QString& controlName, std::optional<int> index);

}  // namespace FormSettings
