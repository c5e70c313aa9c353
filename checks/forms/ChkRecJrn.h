#pragma once
// "Check Reconciliation Journal Entry": the journal of one posted adjustment, and whether it
// serves all later ones.
#include "checks/BankRec.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

class ChkRecJrn : public QDialog {
    Q_OBJECT
public:
    ChkRecJrn(QWidget* parent, const QString& info);
    BankRec::JournalChoice choice() const;

    QLabel* lblInfo;
    QComboBox* lstJournals;
    QCheckBox* chkBox;
};
