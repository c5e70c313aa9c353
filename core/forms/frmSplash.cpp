/*
 * Builds the frameless splash window and places it in the middle of the primary screen. The
 * constructor creates the labels and then calls Form_Load, which writes the title, version and
 * platform into them and moves the window.
 */
#include "core/forms/frmSplash.h"
#include "core/TavrelGlobal.h"
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

// The fixed size comes from twips at 15 to the pixel: 7455 / 15 = 497 and 4710 / 15 = 314.
frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // 7455 by 4710 twips.
    setFixedSize(497, 314);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);

    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));

    lblProductName = new QLabel(frame);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont big = lblProductName->font();
    big.setPointSize(28);
    big.setBold(true);
    lblProductName->setFont(big);

    lblVersion = new QLabel(frame);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblPlatform = new QLabel(frame);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    auto* lblCompanyProduct = new QLabel(QStringLiteral("General Ledger and Accounts Payable"), frame);
    lblCompanyProduct->setObjectName(QStringLiteral("lblCompanyProduct"));
    auto* lblLicenseTo = new QLabel(QStringLiteral("For the property management office, beside Hestra"), frame);
    lblLicenseTo->setObjectName(QStringLiteral("lblLicenseTo"));

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(logo, 0, Qt::AlignLeft);
    inner->addWidget(lblCompanyProduct);
    inner->addWidget(lblProductName);
    inner->addStretch();
    inner->addWidget(lblVersion, 0, Qt::AlignRight);
    inner->addWidget(lblPlatform, 0, Qt::AlignRight);
    inner->addWidget(lblLicenseTo);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    // Last, because Form_Load writes into the labels created above and needs the final size to
    // centre the window.
    Form_Load();
}

void frmSplash::Form_Load()
{
    lblVersion->setText(QStringLiteral("Version ") + TavrelGlobal::ProgramVersion);
    lblProductName->setText(TavrelGlobal::AppTitle);
    lblPlatform->setText(QStringLiteral("Windows 95/98/ME/NT/2000"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The difference of the two centres is the new top left corner. With an available area of
        // 1920 by 1040 at 0,0 the centres are 959,519 and 248,156, so the window goes to 711,363.
        move(area.center() - rect().center());
    }
}
