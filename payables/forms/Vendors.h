#pragma once
// "Vendor List": the vendors by name, and the buttons that edit, add, delete them and open
// their default distribution lines.
#include <QWidget>

class MultiColumnList;

class Vendors : public QWidget {
    Q_OBJECT
public:
    explicit Vendors(QWidget* parent = nullptr);

    void fillVendors();
    void Cmd_Click(int index);     // 0 EDIT, 1 ADD, 2 DELETE, 3 Categories, 4 EXIT

    MultiColumnList* lstVendors;

private:
    void edit();
    void add();
    void remove();
    void categories();
};
