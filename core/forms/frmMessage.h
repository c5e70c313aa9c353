#pragma once
// The please-wait window: a bare title bar in the middle of the screen whose caption is the
// message. Long tasks show it with a caption of their own and unload it when they are done.
#include <QString>
#include <QWidget>

class frmMessage : public QWidget {
    Q_OBJECT
public:
    // Loads the window when needed, sets its caption and shows it centred on the screen.
    static void ShowMessage(const QString& caption);
    // Nothing happens when the window is not loaded.
    static void UnloadMessage();
    // The loaded window, or null.
    static frmMessage* instance();

    // Centres the window on its screen.
    void Form_Load();

private:
    frmMessage();
};
