#pragma once
// "Print A/P Checks": the check date, voucher style, check format and printer of a check run;
// PRINT runs it (checks/CheckRun.h) and closes the window.
#include <QWidget>

class DatePicker;
class QCheckBox;
class QComboBox;
class QRadioButton;
class LaserMsg;

class APLaser : public QWidget {
    Q_OBJECT
public:
    explicit APLaser(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onPrint();
    void enablePrinters();

    DatePicker* dtCheck;
    QCheckBox* chkChange;
    QRadioButton* optVoucher[3];
    QComboBox* lstVersion;
    QComboBox* lstPrinters;
    LaserMsg* m_progress = nullptr;
    bool m_shown = false;
};
