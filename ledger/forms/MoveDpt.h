#pragma once
// "Move Department to Another Company": gives the department in gDepartmentRs to the chosen company.
#include <QDialog>

class QListWidget;

class MoveDpt : public QDialog {
    Q_OBJECT
public:
    explicit MoveDpt(QWidget* parent = nullptr);

private:
    void save();

    QListWidget* m_companies;
    qint32 m_department = 0;
};
