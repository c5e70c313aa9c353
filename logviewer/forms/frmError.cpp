/*
 * Builds the window in code and connects it to its ErrorLogView, which does the work. Buttons and
 * timer follow one pattern: the view first refreshes its count and newest key, then refreshGrid()
 * binds the grid to the query anew. Form_Load() must succeed before the window is shown, since it
 * signs in, sets the buttons' rights and starts the timer.
 */
#include "logviewer/forms/frmError.h"
#include "platform/MessageHost.h"
#include "platform/Printer.h"
#include "platform/ui/BoundGrid.h"
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

frmError::frmError(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(Faultlens::Caption);
    resize(900, 500);

    m_grid = new BoundGrid(this);
    m_grid->setObjectName(QStringLiteral("XGrid1"));
    m_grid->setFetchOnDemand(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_alert = new QCheckBox(QStringLiteral("New Error Alert"), this);
    m_alert->setObjectName(QStringLiteral("chkAlert"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_alert);
    buttons->addStretch();
    const char* captions[] = {"EXIT", "PRINT", "REFRESH", "CLEAR"};
    // The index ties three things together: the caption, the slot in m_cmd and the case in
    // Cmd_Click(). Reordering the captions means reordering those cases.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        buttons->addWidget(b);
        m_cmd[size_t(i)] = b;
    }
    // CLEAR is the cancel button: Esc presses it while it is enabled.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { if (m_cmd[3]->isEnabled()) m_cmd[3]->click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &frmError::Timer1_Timer);
}

frmError::~frmError() = default;

bool frmError::Form_Load(const QString& loginName, const Startup::PasswordPrompt& askPassword,
                         const Startup::NewPasswordPrompt& askNewPassword)
{
    const auto opened = m_view.load(loginName, askPassword, askNewPassword);
    if (opened == Faultlens::ErrorLogView::Opened::Closed) return false;
    // After a failed load isAdmin() is false, so REFRESH and CLEAR are off then as well as for
    // ordinary users.
    m_cmd[2]->setEnabled(m_view.isAdmin());
    m_cmd[3]->setEnabled(m_view.isAdmin());
    if (m_view.isOpen()) refreshGrid();
    // Started even when no database is open; Timer1_Timer() then returns without doing anything.
    m_timer->start();
    return true;
}

// The key limit is bound as a value, so new rows appear only when the query is bound again.
// Headings and value names are set after each binding.
void frmError::refreshGrid()
{
    try {
        m_grid->bindQuery(m_view.database(), m_view.rowsSql(), m_view.rowsParams());
        const QStringList headings = Faultlens::columnHeadings();
        for (int c = 0; c < headings.size(); ++c) m_grid->setColumnHeader(c, headings[c]);
        QMap<qint64, QString> names;
        for (qint64 r = 1; r <= 7; ++r) names.insert(r, Faultlens::resultName(r));
        // Column 8 is Result in columnFields(); codes 1 to 7 are shown by name.
        m_grid->setValueNames(8, names);
    } catch (const AppError& e) {
        MsgBox(e.description(), Msg::OKOnly, Faultlens::Title);
    }
}

void frmError::Cmd_Click(int index)
{
    switch (index) {
    case 0:
        close();
        break;
    case 1: {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The error is caught inside the case so that the wait cursor, set before, is restored
        // after a failure too.
        try {
            m_view.print(Printer::instance());
        } catch (const AppError& e) {
            MsgBox(e.description(), Msg::OKOnly, Faultlens::Title);
        }
        QApplication::restoreOverrideCursor();
        m_cmd[0]->setFocus();
        break;
    }
    case 2:
        m_view.refresh(m_alert->isChecked());
        refreshGrid();
        break;
    case 3:
        // After a No or a refused deletion the count is 0 and the list stays as it is.
        if (m_view.clear() > 0) {
            m_view.refresh(m_alert->isChecked());
            refreshGrid();
        }
        break;
    default:
        break;
    }
}

void frmError::Timer1_Timer()
{
    // While the box is unticked a tick leaves the grid alone, so the list does not move under the
    // user.
    if (!m_alert->isChecked() || !m_view.isOpen()) return;
    m_view.refresh(true);
    refreshGrid();
}
