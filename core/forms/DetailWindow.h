#pragma once
// The base of the windows that add or edit one record for a list window (their owner):
// field rows above, the command buttons Cmd(0), Cmd(1)... below. Enter presses the window's
// default button and Escape its cancel button, also in a plain widget window; a button that
// has the focus is pressed by Enter itself. The window is parented to its owner, so it goes
// with it, and tells the owner of a save through saved() instead of reaching into its lists.
#include <QWidget>

class QFormLayout;
class QHBoxLayout;
class QLayout;
class QPushButton;

class DetailWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    // What a button does for the keyboard; Default | Cancel for a button that is both.
    enum ButtonRole { Plain = 0, Default = 1, Cancel = 2 };

    DetailWindow(QWidget* owner, Mode mode, const QString& name, const QString& title);

    Mode mode() const { return m_mode; }
    bool adding() const { return m_mode == Mode::Add; }

    // A field row: the caption on the left, the control (or a row of controls) on the right.
    void addRow(const QString& caption, QWidget* control);
    void addRow(const QString& caption, QLayout* controls);
    // The next command button, named Cmd_<n> in the order added.
    QPushButton* addButton(const QString& caption, int roles = Plain);
    QPushButton* defaultButton() const { return m_default; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows the window at topLeft (global), modal to the program unless told otherwise, deleted
    // when it closes.
    void open(const QPoint& topLeft, Qt::WindowModality modality = Qt::ApplicationModal);

signals:
    // A record was written; the owner reloads what shows it.
    void saved();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Mode m_mode;
    QFormLayout* m_rows;
    QHBoxLayout* m_buttons;
    int m_buttonCount = 0;
    QPushButton* m_default = nullptr;
    QPushButton* m_cancel = nullptr;
};
