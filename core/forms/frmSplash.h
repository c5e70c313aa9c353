#pragma once
// The splash window shown while the main window loads.
#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    void Form_Load();

    QLabel* lblProductName;
    QLabel* lblVersion;
    QLabel* lblPlatform;
};
