#pragma once
// "Change/Delete GL Transaction": edits or deletes one staging row, opened modally by the
// edit list's preview with the row's IndexNumber in the window's Tag.
#include <QDialog>
#include <QVariant>
#include <array>

class MultiColumnCombo;
class QLabel;
class QPushButton;
class Tessary;

class edtTransEditList : public QDialog {
    Q_OBJECT
public:
    explicit edtTransEditList(QWidget* parent = nullptr);

    // Makes the preview's double-click on an edit-list line open this window on its row.
    static void install();

    // Reads the staging row named by the Tag into the fields; false when there is none.
    bool Form_Activate();
    void Cmd_Click(int index);      // 0 SAVE, 1 DELETE, 2 CANCEL

    Tessary* field(const QString& tag) const;
    QLabel* lblIndex;
    MultiColumnCombo* lstAccounts;
    std::array<QPushButton*, 3> Cmd{};

protected:
    void showEvent(QShowEvent* event) override;

private:
    qint64 indexNumber() const;
    void save();
    void remove();
    QVariant m_formerAccount;
    bool m_loaded = false;
};
