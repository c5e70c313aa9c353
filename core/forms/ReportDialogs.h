#pragma once
// What the financial reports' option dialogs share: their two-column lists, finding a row by
// its key, centring on the screen, the month list and year choice, the button row, CANCEL,
// the close box, and keeping the choices for the next time.
#include <QString>
#include <array>
#include <cstddef>
#include <functional>

class MultiColumnCombo;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class ReportObject;

namespace ReportDialogs {
MultiColumnCombo* fpCombo(QWidget* parent, const char* name);
QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption);
// A date field opening a calendar, showing today until the dialog restores its own.
QDateEdit* datePicker(QWidget* parent, const char* name, const char* field = nullptr);
int rowOfKey(const MultiColumnCombo* list, qint64 key);
// The key in column 1 of the selected row; -1 when none is selected.
qint64 selectedKey(const MultiColumnCombo* list);
QString selectedText(const MultiColumnCombo* list);
void centre(QWidget* window);

// "Jan" to "Dec" in a list named "lstMonth".
QComboBox* monthList(QWidget* parent);
// "Current Year" and "Prior Year" (the control array "optYear") in a frame, the current year chosen.
QGroupBox* yearChoice(QWidget* parent, std::array<QRadioButton*, 2>& optYear);

// Push buttons "Cmd_0", "Cmd_1", ... with the captions in a row; a click calls click(index).
// The first is the default button. A dialog whose buttons form a control array of another
// name passes it as arrayName.
QHBoxLayout* buttonRow(QWidget* parent, QPushButton** buttons, const char* const* captions, std::size_t count,
                       const std::function<void(int)>& click, const char* arrayName = nullptr);
template <std::size_t N>
QHBoxLayout* buttonRow(QWidget* parent, std::array<QPushButton*, N>& buttons, const std::array<const char*, N>& captions,
                       const std::function<void(int)>& click, const char* arrayName = nullptr)
{
    return buttonRow(parent, buttons.data(), captions.data(), N, click, arrayName);
}

// CANCEL: the report is cancelled, its dialog loop stops, and the dialog closes.
void cancelReport(QDialog* dialog, ReportObject* report);
// The close box is CANCEL unless the dialog has already ended; false when it stays open.
bool closeBox(QDialog* dialog, const ReportObject* report);
// Keeps the dialog's choices for the next time; a failure to keep them is logged.
void storeChoices(QWidget* dialog);

// Makes Report show Dialog for each run: made, loaded with the object (its clas) and shown modally.
template <class Dialog, class Report>
void install()
{
    Report::setDialog([](Report& object) {
        Dialog dialog;
        dialog.clas = &object;
        dialog.Form_Load();
        dialog.exec();
    });
}
}  // namespace ReportDialogs
