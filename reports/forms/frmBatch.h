#pragma once
// "Batch Reporting": a list of report jobs added by the report buttons or recalled from a named
// list, printed in one run; with its two dialogs "Batch Reports Lists" (pick, add or delete a
// list) and "Adjust Batch Reports Dates".
#include "reports/BatchReports.h"
#include <QDialog>
#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

class frmBatch : public QWidget {
    Q_OBJECT
public:
    explicit frmBatch(QWidget* parent = nullptr);
    ~frmBatch() override;
    // Installs the list dialogs and the "Batch Reporting" entry of "Print Reports".
    static void install();

    void cmdReport_Click(const QString& code);
    void lstReports_DblClick();
    void cmdPrint_Click();
    void cmdExit_Click();
    void cmdRecall_Click();
    void cmdSave_Click();
    void showNodes();

    BatchReports::JobList jobs;
    QTreeWidget* lstReports;
    QComboBox* lstPrinters;
    QCheckBox* chkCondense;
    QCheckBox* chkPrinters;
    std::vector<QPushButton*> reportButtons;
    std::vector<QPushButton*> commandButtons;
    bool printing() const { return m_printing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void deleteSelected();
    void whiteNodes();
    bool m_printing = false;
    bool m_stopAsked = false;
};

class BatchList : public QDialog {
    Q_OBJECT
public:
    explicit BatchList(bool adjustVisible, QWidget* parent = nullptr);
    void Cmd_Click(int index);     // 0 OK, 1 CANCEL, 2 DELETE, 3 ADD
    QListWidget* lstLists;
    QCheckBox* chkAdjust;
    std::vector<QPushButton*> Cmd;
};

class BatchDates : public QDialog {
    Q_OBJECT
public:
    explicit BatchDates(QWidget* parent = nullptr);
    void Cmd_Click(int index);     // 0 SAVE, 1 CANCEL
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QComboBox* lstMonths;
    QComboBox* lstYears;

protected:
    void done(int result) override;
};
