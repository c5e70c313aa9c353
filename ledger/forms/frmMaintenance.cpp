/*
 * Runs a Hestra import of companies or departments with the replace and clear choices, and lists
 * the lines it returns. The mode is fixed at construction and decides both the window title and
 * what getRecords asks for. The import reports progress through a callback while it runs, and the
 * status list is filled after it returns.
 */
#include "ledger/forms/frmMaintenance.h"
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// A gMaintenanceMode of 1 selects departments and any other value companies. It is read once, so
// changing the global later does not affect a window already open.
frmMaintenance::frmMaintenance(QWidget* parent)
    : QWidget(parent),
      m_mode(TavrelGlobal::gMaintenanceMode == 1 ? HestraImport::Mode::Departments : HestraImport::Mode::Companies)
{
    setObjectName(QStringLiteral("frmMaintenance"));
    setWindowTitle(HestraImport::caption(m_mode));
    resize(sizeHint());
    m_replace = new QCheckBox(QStringLiteral("Replace Existing Records"), this);
    m_replace->setObjectName(QStringLiteral("Check1"));
    m_clear = new QCheckBox(QStringLiteral("Clear All Existing Records"), this);
    m_clear->setObjectName(QStringLiteral("Check2"));
    // Replacing and clearing exclude each other.
    connect(m_replace, &QCheckBox::toggled, this, [this](bool on) { if (on) m_clear->setChecked(false); });
    // Unchecking the other box emits toggled(false), which both handlers ignore, so the two do not
    // call each other endlessly. Both boxes may be off.
    connect(m_clear, &QCheckBox::toggled, this, [this](bool on) { if (on) m_replace->setChecked(false); });
    m_status = new QListWidget(this);
    m_status->setObjectName(QStringLiteral("List1"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);

    auto* get = new QPushButton(QStringLiteral("GET RECORDS"), this);
    get->setObjectName(QStringLiteral("Cmd_0"));
    auto* exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Cmd_1"));
    connect(get, &QPushButton::clicked, this, &frmMaintenance::getRecords);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* choices = new QVBoxLayout;
    choices->addWidget(m_replace);
    choices->addWidget(m_clear);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(get);
    buttons->addWidget(exit);
    auto* top = new QHBoxLayout;
    top->addLayout(choices);
    top->addStretch();
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Status Messages:"), this));
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
}

void frmMaintenance::getRecords()
{
    m_status->clear();
    m_progress->setValue(0);
    const HestraImport::Options options{m_replace->isChecked(), m_clear->isChecked()};
    const QStringList lines = HestraImport::getRecords(m_mode, options, [this](int done, int total) {
        // The maximum is set before the value so that the value falls within the new range. A
        // total of 0 gives a maximum of 1 and a value of 0: an empty bar instead of the busy
        // indicator.
        m_progress->setMaximum(qMax(total, 1));
        m_progress->setValue(total > 0 ? done : 0);
        // Repaints the bar, but holds back user input so that GET RECORDS cannot be started again
        // from inside the import.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_status->addItems(lines);
}

void frmMaintenance::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
