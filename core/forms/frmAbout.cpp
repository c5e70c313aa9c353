#include "core/forms/frmAbout.h"
#include "core/LogError.h"
#include "core/Startup.h"
#include "core/TavrelGlobal.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Tavrel"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    // Sized from the font in use, not to a fixed size: 9 points become 13.
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblDescription->setWordWrap(true);
    lblDisclaimer = new QLabel(
        QStringLiteral("Warning: this program is protected by copyright law. Copying or passing it on, "
                       "whole or in part, without permission is not allowed."),
        this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // The result is dropped here, because StartSysInfo tells the user of a failure itself.
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });

    // Takes the object name so that the two rules can be told apart.
    auto line = [this](const char* name) {
        auto* l = new QFrame(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addWidget(lblDescription);
    head->addLayout(texts, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDisclaimer, 1);
    foot->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(line("Line1"));
    layout->addWidget(line("Line2"));
    layout->addLayout(foot);
    setMinimumWidth(420);
    // Must come after the labels are made, because Form_Load writes to them through the member
    // pointers.
    Form_Load();
}

void frmAbout::Form_Load()
{
    lblVersion->setText(QStringLiteral("Version ") + TavrelGlobal::ProgramVersion);
    lblTitle->setText(TavrelGlobal::AppTitle);
    lblDescription->setText(QString());
}

bool frmAbout::StartSysInfo()
{
    const Proc proc("frmAbout_StartSysInfo");
    // No shell: the named program is started as it is, without arguments.
    const QString program = Startup::systemInfoProgram();
    // A detached program outlives this dialog and the application. An empty name and a failed
    // start both fall through to the same message.
    if (!program.isEmpty() && QProcess::startDetached(program, {})) return true;
    LogError::ErrMsgBox(QStringLiteral("System Information Is Unavailable At This Time"), Msg::OKOnly, QString());
    return false;
}
