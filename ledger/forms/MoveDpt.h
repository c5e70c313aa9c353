#pragma once
// "Move Department to Another Company": gives a department to the chosen company.
#include "ledger/CompaniesDepartments.h"
#include <QDialog>

class QListWidget;

class MoveDpt : public QDialog {
    Q_OBJECT
public:
    explicit MoveDpt(const CompaniesDepartments::ListLine& department, QWidget* parent = nullptr);

private:
    void save();

    QListWidget* m_companies;
    qint32 m_department = 0;
};
