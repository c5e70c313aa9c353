/*
 * Shows which check is being printed in a small window with four disabled fields. Each call to
 * show() refills them from the account, places the window at the parent's top left corner and has
 * it painted at once.
 */
#include "checks/forms/LaserMsg.h"
#include "core/forms/WindowRoom.h"
#include "platform/VbRuntime.h"
#include "textentry/Tessary.h"
#include <QCoreApplication>
#include <QFormLayout>

LaserMsg::LaserMsg(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("LaserMsg"));
    setWindowTitle(QStringLiteral("PRINTING A/P CHECKS"));
    resize(353, 165);   // 5295 x 2475 twips
    auto* form = new QFormLayout(this);
    const auto field = [&](Tessary*& t, const char* name, const char* label) {
        t = new Tessary(this);
        t->setObjectName(QString::fromLatin1(name));
        t->letEnabled(false);
        t->setMinimumWidth(WindowRoom::textWidth(t, 51));   // a company or department name in full
        form->addRow(QString::fromLatin1(label), t);
    };
    field(Company, "Company", "Company:");
    field(Department, "Department", "Department:");
    field(CheckNumber, "CheckNumber", "Check Number:");
    field(CheckDate, "CheckDate", "Check Date:");
}

void LaserMsg::show(const CheckRun::Account& account)
{
    Company->letText(account.companyName);
    Department->letText(account.departmentName);
    // Padded to six digits: check 123 shows as 000123.
    CheckNumber->letText(Vb::Format(account.checkNumber, QStringLiteral("000000")));
    CheckDate->letText(Vb::dateText(account.checkDate));
    if (parentWidget()) move(parentWidget()->mapToGlobal(QPoint(0, 0)));
    QWidget::show();
    raise();
    // Lets the window paint before show() returns, even if the caller stays out of the event loop.
    // Other waiting events are handled here too, so slots may run during this call.
    QCoreApplication::processEvents();
}
