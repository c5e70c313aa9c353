/*
 * Asks for one account's starting check number and check date and writes both into the caller's
 * CheckRun::Account. ask() fills the fields, blocks in exec() and reads them again once the dialog
 * has closed. onContinue() stands between the button and that return: a number below 1 keeps the
 * dialog open.
 */
#include "checks/forms/LaserChk.h"
#include "core/LogError.h"
#include "core/forms/WindowRoom.h"
#include "platform/VbRuntime.h"
#include "platform/ui/DatePicker.h"
#include "textentry/Tessary.h"
#include <QFormLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

LaserChk::LaserChk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LaserChk"));
    setWindowTitle(QStringLiteral("A/P CHECKS - ENTER CHECK NUNBER"));
    setModal(true);
    auto* form = new QFormLayout(this);
    Company = new Tessary(this);
    Company->setObjectName(QStringLiteral("Company"));
    Company->letMaxLength(50);
    Company->letEnabled(false);
    Department = new Tessary(this);
    Department->setObjectName(QStringLiteral("Department"));
    Department->letMaxLength(50);
    Department->letEnabled(false);
    CheckNumber = new Tessary(this);
    CheckNumber->setObjectName(QStringLiteral("CheckNumber"));
    CheckNumber->letSTYLE(Tessary::txtNUMERIC);
    CheckNumber->letMaxLength(6);
    CheckDate = new DatePicker(this);
    CheckDate->setObjectName(QStringLiteral("CheckDate"));
    for (Tessary* name : {Company, Department}) name->setMinimumWidth(WindowRoom::textWidth(name, 51));   // names in full
    form->addRow(QStringLiteral("Company:"), Company);
    form->addRow(QStringLiteral("Department:"), Department);
    form->addRow(QStringLiteral("Starting Check Number:"), CheckNumber);
    form->addRow(QStringLiteral("Check Date:"), CheckDate);
    auto* go = new QPushButton(QStringLiteral("Continue"), this);
    go->setObjectName(QStringLiteral("Command1"));
    // Enter also goes through Continue, and so through the check in onContinue().
    go->setDefault(true);
    form->addRow(go);
    connect(go, &QPushButton::clicked, this, &LaserChk::onContinue);
}

void LaserChk::ask(CheckRun::Account& account)
{
    Company->letText(account.companyName);
    Department->letText(account.departmentName);
    // An account with no number yet gets an empty field instead of a 0. Left empty, it reads as 0
    // through Vb::Val and Continue refuses it.
    CheckNumber->letText(account.checkNumber > 0 ? QString::number(account.checkNumber) : QString());
    CheckDate->setDate(account.checkDate.isValid() ? account.checkDate : QDate::currentDate());
    // The size has to be settled before the move, because rect() supplies the half width and
    // height that centre the dialog.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
    account.checkNumber = qint32(Vb::Val(CheckNumber->Text()));
    account.checkDate = CheckDate->date();
}

void LaserChk::onContinue()
{
    // 0 marks an unpaid invoice, so no check may carry it.
    if (Vb::Val(CheckNumber->Text()) < 1) {
        LogError::ErrMsgBox(QStringLiteral("Enter a starting check number of at least 1."), 0, windowTitle());
        CheckNumber->setFocus();
        return;
    }
    // Ends the exec() in ask(), which then reads the accepted number from the field.
    accept();
}
