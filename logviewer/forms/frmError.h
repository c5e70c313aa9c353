#pragma once
// The error-log viewer's one window: the rows newest first, read as the list scrolls to them,
// and EXIT, PRINT, REFRESH and CLEAR with the new-error alert.
#include "logviewer/ErrorLogView.h"
#include <QWidget>
#include <array>

class BoundGrid;
class QCheckBox;
class QPushButton;
class QTimer;

class frmError : public QWidget {
    Q_OBJECT
public:
    explicit frmError(QWidget* parent = nullptr);
    ~frmError() override;

    // False when the program is to end without showing the window.
    bool Form_Load(const QString& loginName, const Startup::PasswordPrompt& askPassword,
                   const Startup::NewPasswordPrompt& askNewPassword);

    Faultlens::ErrorLogView& view() { return m_view; }
    BoundGrid* grid() const { return m_grid; }
    QPushButton* button(int index) const { return m_cmd[size_t(index)]; }
    QCheckBox* alert() const { return m_alert; }
    QTimer* timer() const { return m_timer; }

    // The buttons by index: 0 EXIT, 1 PRINT, 2 REFRESH, 3 CLEAR.
    void Cmd_Click(int index);
    void Timer1_Timer();

private:
    void refreshGrid();

    Faultlens::ErrorLogView m_view;
    BoundGrid* m_grid = nullptr;
    std::array<QPushButton*, 4> m_cmd{};
    QCheckBox* m_alert = nullptr;
    QTimer* m_timer = nullptr;
};
