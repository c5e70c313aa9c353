#pragma once
// What the financial reports' option dialogs share: their two-column lists, finding a row by
// its key, centring on the screen.
#include <QString>

class MultiColumnCombo;
class QWidget;

namespace ReportDialogs {
MultiColumnCombo* fpCombo(QWidget* parent, const char* name);
int rowOfKey(const MultiColumnCombo* list, qint64 key);
// The key in column 1 of the selected row; -1 when none is selected.
qint64 selectedKey(const MultiColumnCombo* list);
QString selectedText(const MultiColumnCombo* list);
void centre(QWidget* window);
}  // namespace ReportDialogs
