/*
 * Edits named operating statement definitions and collects the choices for printing one.
 * loadControls fills the lists, restores saved choices and applies clas; leaving or picking a
 * statement name looks its definition up and sets the option controls from it. Three fields carry
 * the state between these steps: m_loaded names the definition being edited, m_new asks for one to
 * be added, and m_changed records edits that CANCEL must ask about. saveOptions acts on the first
 * two, and Cmd_Click calls it before it fills clas for DISPLAY. m_loading has to be set while code
 * changes the options, or those changes would count as the user's.
 */
#include "reports/forms/frmOperatingStatement.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/StoreForm.h"
#include "ledger/FiscalCalendar.h"
#include "ledger/forms/AcctSelection.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/OpStmt.h"
#include "reports/clsOperatingStatement.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ReportDialogs;

namespace {
const QString kFormTitle = QStringLiteral("frmOperatingStatement");

QStringList monthNames()
{
    // The year and day only make a valid date to format. The list index is the month less one, so
    // January is 0 and December 11.
    QStringList names;
    for (int m = 1; m <= 12; ++m) names << Vb::Format(QDate(2000, m, 1), QStringLiteral("mmmm"));
    return names;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
}  // namespace

frmOperatingStatement::frmOperatingStatement(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOperatingStatement"));
    setWindowTitle(QStringLiteral("Operating Statement"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    lstStatement = new QComboBox(this);
    lstStatement->setObjectName(QStringLiteral("lstStatement"));
    lstStatement->setEditable(true);
    // A typed name that is not in the list stays in the edit field only; saveOptions adds it to
    // the list once the definition is stored.
    lstStatement->setInsertPolicy(QComboBox::NoInsert);
    lstStatement->installEventFilter(this);   // the line edit's focus goes through the combo
    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    chkConsolidated = check(this, "chkConsolidated", "Consolidated");
    lstMonth = new QComboBox(this);
    lstMonth->setObjectName(QStringLiteral("lstMonth"));
    lstMonth->addItems(monthNames());
    lstYear = new QComboBox(this);
    lstYear->setObjectName(QStringLiteral("lstYear"));
    cmdIncome = new QPushButton(QStringLiteral("INCOME ACCOUNTS"), this);
    cmdIncome->setObjectName(QStringLiteral("cmdIncome"));
    cmdExpense = new QPushButton(QStringLiteral("EXPENSE ACCOUNTS"), this);
    cmdExpense->setObjectName(QStringLiteral("cmdExpense"));

    const auto optionGroup = [this](std::array<QRadioButton*, 3>& options, const char* name,
                                    std::array<const char*, 3> captions) {
        // Radio buttons exclude each other within one parent, so each set gets its own box; with a
        // shared parent, picking QTD would clear Summary.
        auto* box = new QGroupBox(this);
        auto* layout = new QVBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            options[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[size_t(i)]), box);
            ControlArray::place(options[size_t(i)], QString::fromLatin1(name), i);
            layout->addWidget(options[size_t(i)]);
            connect(options[size_t(i)], &QRadioButton::toggled, this, [this] {
                // A toggle made while m_loading is set does not count as the user's, so CANCEL
                // does not ask about it.
                if (!m_loading) m_changed = true;
            });
        }
        options[0]->setChecked(true);
        return box;
    };
    QGroupBox* detail = optionGroup(optDetail, "optDetail", {"Detail", "Summary", "Totals"});
    QGroupBox* period = optionGroup(optCurrent, "optCurrent", {"Current", "QTD", "YTD"});
    chkPrior = check(this, "chkPrior", "Show Prior Year");
    chkPercent = check(this, "chkPercent", "Show Percentage");
    chkYTD = check(this, "chkYTD", "Print YTD");
    chkZero = check(this, "chkZero", "Print Zero Balances");
    for (QCheckBox* box : {chkPrior, chkPercent, chkYTD, chkZero})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_loading) m_changed = true;
        });

    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL", "CLEAR", "NEW", "DELETE"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Statement Name:"), this), 0, 0);
    grid->addWidget(lstStatement, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Company:"), this), 1, 0);
    grid->addWidget(lstCompanies, 1, 1, 1, 3);
    grid->addWidget(chkConsolidated, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Department:"), this), 3, 0);
    grid->addWidget(lstDepartments, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Month/Year:"), this), 4, 0);
    grid->addWidget(lstMonth, 4, 1);
    grid->addWidget(lstYear, 4, 2);
    grid->addWidget(cmdIncome, 5, 1);
    grid->addWidget(cmdExpense, 5, 2);
    grid->addWidget(detail, 6, 1);
    grid->addWidget(period, 6, 2);
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : {chkPrior, chkPercent, chkYTD, chkZero}) checks->addWidget(box);
    grid->addLayout(checks, 6, 3);
    grid->addLayout(buttons, 7, 0, 1, 4);

    // activated reports only the user's own choice, so loadControls calls lstCompanies_Click
    // itself after setting or restoring a row. Picking a statement looks it up at once, without
    // waiting for the focus to leave.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
    connect(lstStatement, QOverload<int>::of(&QComboBox::activated), this, [this] { lstStatement_LostFocus(); });
    connect(cmdIncome, &QPushButton::clicked, this, [this] { cmdIncome_Click(); });
    connect(cmdExpense, &QPushButton::clicked, this, [this] { cmdExpense_Click(); });
}

void frmOperatingStatement::install() { ReportDialogs::install<frmOperatingStatement, clsOperatingStatement>(); }

// Leaving the name for another control of the dialog; not the list's own popup, not another window.
bool frmOperatingStatement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstStatement && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) lstStatement_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmOperatingStatement::Form_Load()
{
    const Proc proc("frmOperatingStatement_Form_Load");
    loadControls();
}

// Runs when the dialog opens and again from clear. Later steps override earlier ones: first
// defaults based on today, then the restored choices, then the values in clas.
void frmOperatingStatement::loadControls()
{
    m_loading = true;
    // Each step reports its own failure; the rest still loads.
    try {
        adjustSize();
        centre(this);
        lstYear->clear();
        const int year = Clock::today().year();
        // Six years ending with this one: in 2024 the list runs from 2019 to 2024.
        // lstCompanies_Click replaces it with two years once a company is chosen.
        for (int y = year - 5; y <= year; ++y) lstYear->addItem(Vb::Format(qint64(y), QStringLiteral("0000")));
        lstYear->setCurrentIndex(1);
        lstMonth->setCurrentIndex(Clock::today().month() - 1);
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    try {
        TavrelGlobal::GetCompanies(this);
        lstStatement->clear();
        lstStatement->addItems(OpStmt::names(TavrelGlobal::ledgerDb()));
        // Filling an empty combo makes the first name current; -1 undoes that, so no statement
        // looks chosen before the user or the restored choices name one.
        lstStatement->setCurrentIndex(-1);
        lstStatement->lineEdit()->setMaxLength(OpStmt::maxNameLength(TavrelGlobal::ledgerDb()));
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    try {
        TavrelGlobal::RecallForm(this);
        // The restored company's departments and years are listed only now: restore again.
        if (lstCompanies->currentRow() >= 0) {
            lstCompanies_Click();
            TavrelGlobal::RecallForm(this);
        }
    } catch (...) {
        LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
    }
    // Nothing saved yet leaves the lists unchosen and no option set.
    if (lstMonth->currentIndex() < 0) lstMonth->setCurrentIndex(Clock::today().month() - 1);
    if (lstYear->currentIndex() < 0) lstYear->setCurrentIndex(lstYear->count() > 2 ? 1 : 0);
    // checkedIndex reports 0 when no button is checked, so checking the first one makes the dialog
    // show the value that would be used.
    for (auto* options : {&optDetail, &optCurrent})
        if (!(*options)[0]->isChecked() && !(*options)[1]->isChecked() && !(*options)[2]->isChecked())
            (*options)[0]->setChecked(true);
    // A positive Company marks a report object that already holds choices; they win over the
    // restored ones.
    if (clas && clas->Company > 0) {
        try {
            const int company = rowOfKey(lstCompanies, clas->Company);
            lstCompanies->setCurrentRow(company);
            // Rebuilds the departments and years first, because the rows set below are looked up
            // in those lists. Called later, it would put the department back to the first row.
            if (company >= 0) lstCompanies_Click();
            chkConsolidated->setChecked(clas->Consolidated);
            if (clas->Department >= 1 && !clas->Consolidated)
                lstDepartments->setCurrentRow(rowOfKey(lstDepartments, clas->Department));
            // The range is tested before the cast: as size_t, -1 would become a huge index far
            // outside the three buttons.
            if (clas->CurrentQtdYtd >= 0 && clas->CurrentQtdYtd <= 2) optCurrent[size_t(clas->CurrentQtdYtd)]->setChecked(true);
            if (clas->DetailSummaryTotals >= 0 && clas->DetailSummaryTotals <= 2)
                optDetail[size_t(clas->DetailSummaryTotals)]->setChecked(true);
            if (clas->rptMonth >= 1 && clas->rptMonth <= 12) lstMonth->setCurrentIndex(clas->rptMonth - 1);
            const int year = lstYear->findText(Vb::Format(qint64(clas->rptYear), QStringLiteral("0000")));
            if (year >= 0) lstYear->setCurrentIndex(year);
            chkYTD->setChecked(clas->ShowYTD);
            chkPercent->setChecked(clas->ShowPercentage);
            chkPrior->setChecked(clas->ShowPriorYear);
            chkZero->setChecked(clas->ShowZero);
            // DISPLAY fills ReportName from OpStmt::rangeName. The first seven characters are
            // skipped to get the name to look for, and the search ignores case.
            const int statement = lstStatement->findText(clas->ReportName.mid(7), Qt::MatchFixedString);
            if (statement >= 0) lstStatement->setCurrentIndex(statement);
        } catch (...) {
            LogError::ReportCaught(QStringLiteral("The report choices could not be loaded. "));
        }
    }
    m_loading = false;
    // Cleared last, so that the dialog starts with nothing to save.
    m_changed = false;
}

void frmOperatingStatement::lstCompanies_Click()
{
    if (lstCompanies->currentRow() < 0) return;
    const qint32 company = qint32(selectedKey(lstCompanies));
    TavrelGlobal::GetDepartments(this, company);
    if (lstDepartments->rowCount() > 0) lstDepartments->setCurrentRow(0);
    // The two years the statement can report: the current fiscal year's and the one before.
    const int position = lstYear->currentIndex();
    const int year = TavrelGlobal::CurrentFiscalYear(company).year();
    lstYear->clear();
    for (int y = year - 1; y <= year; ++y) lstYear->addItem(Vb::Format(qint64(y), QStringLiteral("0000")));
    // The choice is kept by position, not by year. Row 1 stays row 1, which is now the current
    // fiscal year, while row 4 of the six-year list does not fit and becomes row 0.
    lstYear->setCurrentIndex(position >= 0 && position < lstYear->count() ? position : 0);
}

void frmOperatingStatement::lstStatement_LostFocus()
{
    const Proc proc("frmOperatingStatement_lstStatement_LostFocus");
    const QString name = Vb::Trim(lstStatement->currentText());
    // Picking from the list and then leaving the field both arrive here; m_lookedUp lets the same
    // name through once, so the question below is not repeated. Case does not matter: "Main" and
    // "MAIN" count as one name.
    if (name.isEmpty() || name.compare(m_lookedUp, Qt::CaseInsensitive) == 0) return;
    m_lookedUp = name;
    std::optional<OpStmt::Definition> found;
    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        OpStmt::ensureTable(d);
        found = OpStmt::find(d, name);
    } catch (const AppError& error) {
        m_loaded.reset();
        LogError::ReportError(error, QString(), 16, kFormTitle);
        return;
    }
    if (found) {
        // The stored spelling is kept, not the typed one, since saveOptions finds the definition
        // to update by this name.
        m_loaded = found->ReportName;
        // The definition's own options: nothing the user has to save.
        const bool wasChanged = m_changed;
        m_loading = true;
        if (found->Detail >= 0 && found->Detail <= 2) optDetail[size_t(found->Detail)]->setChecked(true);
        if (found->Current >= 0 && found->Current <= 2) optCurrent[size_t(found->Current)]->setChecked(true);
        chkPrior->setChecked(found->Prior);
        chkPercent->setChecked(found->Percent);
        chkYTD->setChecked(found->YTD);
        chkZero->setChecked(found->Zero);
        m_loading = false;
        m_changed = wasChanged;
        // The existing definition will now be updated in place, even if NEW was pressed before.
        m_new = false;
        return;
    }
    m_loaded.reset();
    // Yes only sets a flag. The definition itself is added by saveOptions, on DISPLAY or when
    // CANCEL's question is answered with Yes.
    if (MsgBox(QStringLiteral("No Report with that name.  Create it?"), Msg::YesNo, TavrelGlobal::AppTitle)
        == Msg::Yes)
        m_new = true;
}

// Shared by both account buttons. The statement name is handed to the selection, so an empty name,
// or one of blanks alone, is refused first.
void frmOperatingStatement::chooseAccounts(qint32 section, const QString& first, const QString& second)
{
    const QString name = Vb::Trim(lstStatement->currentText());
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("You must enter a statement name."), Msg::OKOnly, kFormTitle);
        return;
    }
    AcctSelection selection(this);
    selection.AccountSelection(OpStmt::RangeOwner, name, section, first, second);
    selection.exec();
    // Set whatever the selection dialog returned, so CANCEL asks about saving even after a
    // selection that was left without changes.
    m_changed = true;
}

void frmOperatingStatement::cmdIncome_Click() { chooseAccounts(OpStmt::IncomeSection, QStringLiteral("004_"), QString()); }

void frmOperatingStatement::cmdExpense_Click()
{
    chooseAccounts(OpStmt::ExpenseSection, QStringLiteral("001_"), QStringLiteral("005_"));
}

// The index is also the value stored and reported: Detail 0, Summary 1, Totals 2, and likewise
// Current 0, QTD 1, YTD 2.
int frmOperatingStatement::checkedIndex(const std::array<QRadioButton*, 3>& options) const
{
    for (int i = 0; i < 3; ++i)
        if (options[size_t(i)]->isChecked()) return i;
    return 0;
}

// Returns false only after an AppError from the database, which has then been reported; callers
// stop there and leave the dialog open. With neither m_new nor m_loaded set, nothing is written
// and the result is still true.
bool frmOperatingStatement::saveOptions()
{
    const Proc proc("frmOperatingStatement_SaveOptions");
    OpStmt::Definition def;
    def.ReportName = Vb::Trim(lstStatement->currentText());
    def.Detail = qint16(checkedIndex(optDetail));
    def.Current = qint16(checkedIndex(optCurrent));
    def.Prior = chkPrior->isChecked();
    def.Percent = chkPercent->isChecked();
    def.YTD = chkYTD->isChecked();
    def.Zero = chkZero->isChecked();
    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        if (m_new) {
            // A definition needs a name to be found by.
            if (def.ReportName.isEmpty()) return true;
            // The name is searched for once more before adding. If it already exists, that
            // definition is updated under its stored name instead of being added a second time.
            if (const auto existing = OpStmt::find(d, def.ReportName)) OpStmt::update(d, existing->ReportName, def);
            else OpStmt::add(d, def);
            // From here on the definition counts as loaded, so a later save updates it rather than
            // adding it again.
            m_loaded = def.ReportName;
            m_new = false;
            if (lstStatement->findText(def.ReportName, Qt::MatchFixedString) < 0) {
                // Adding to an empty combo makes the new item current and replaces the text in the
                // field, so the typed text is kept and put back.
                const QString typed = lstStatement->currentText();
                lstStatement->addItem(def.ReportName);
                lstStatement->setEditText(typed);
            }
        } else if (m_loaded) {
            OpStmt::update(d, *m_loaded, def);
        }
    } catch (const AppError& error) {
        LogError::ReportError(error, QString(), 16, kFormTitle);
        return false;
    }
    return true;
}

void frmOperatingStatement::finish(bool cancelled)
{
    if (cancelled) cancelReport(this, clas);
    else done(QDialog::Accepted);
}

void frmOperatingStatement::clear()
{
    lstStatement->setCurrentIndex(-1);
    lstStatement->setEditText(QString());
    m_loaded.reset();
    m_new = false;
    // Forgotten so that the same name can be looked up again after CLEAR; otherwise
    // lstStatement_LostFocus would return at once.
    m_lookedUp.clear();
    loadControls();
}

void frmOperatingStatement::Cmd_Click(int index)
{
    const Proc proc("frmOperatingStatement_Cmd_Click");
    switch (index) {
    case 0: {
        if (!clas) return;
        // The options are stored before the company and department are checked, so a DISPLAY
        // refused below may already have saved the definition.
        if (!saveOptions()) return;
        if (lstCompanies->currentRow() < 0) {
            MsgBox(QStringLiteral("You must select a company to print."), Msg::OKOnly, kFormTitle);
            return;
        }
        const bool consolidated = chkConsolidated->isChecked();
        if (!consolidated && lstDepartments->currentRow() < 0) {
            MsgBox(QStringLiteral("You must select a department when printing a non-consolidated report."),
                   Msg::OKOnly, kFormTitle);
            return;
        }
        clas->Company = qint32(selectedKey(lstCompanies));
        clas->CompanyName = selectedText(lstCompanies);
        clas->Consolidated = consolidated;
        clas->StmtName = lstStatement->currentText();
        if (consolidated) {
            // -1 means no single department; loadControls selects one only from 1 up, and only
            // when the report is not consolidated.
            clas->Department = -1;
        } else {
            clas->Department = qint32(selectedKey(lstDepartments));
            clas->DepartmentName = selectedText(lstDepartments);
        }
        clas->CurrentQtdYtd = qint16(checkedIndex(optCurrent));
        clas->DetailSummaryTotals = qint16(checkedIndex(optDetail));
        clas->rptMonth = qint16(lstMonth->currentIndex() + 1);
        clas->rptYear = qint16(Vb::Val(lstYear->currentText()));
        clas->ShowYTD = chkYTD->isChecked();
        clas->ShowPercentage = chkPercent->isChecked();
        clas->ShowPriorYear = chkPrior->isChecked();
        clas->ShowZero = chkZero->isChecked();
        clas->ReportName = OpStmt::rangeName(lstStatement->currentText());
        finish(false);
        return;
    }
    case 1:
        if (m_changed) {
            const int answer = MsgBox(QStringLiteral("Save changes?"), Msg::YesNoCancel, TavrelGlobal::AppTitle);
            // Cancel keeps the dialog open, No leaves without saving, and Yes leaves only if the
            // save worked.
            if (answer == Msg::Cancel) return;
            if (answer == Msg::Yes && !saveOptions()) return;
        }
        finish(true);
        return;
    case 2:
        clear();
        return;
    case 3:
        clear();
        // Must follow clear, which resets m_new.
        m_new = true;
        return;
    case 4:
        if (MsgBox(QStringLiteral("Delete this Operating Statement?"), Msg::YesNo, TavrelGlobal::AppTitle)
            != Msg::Yes)
            return;
        try {
            // Without a loaded definition there is nothing to delete, and only the dialog is
            // cleared.
            if (m_loaded) OpStmt::remove(TavrelGlobal::ledgerDb(), *m_loaded);
        } catch (...) {
            LogError::ReportCaught(QStringLiteral("The Operating Statement could not be deleted. "));
        }
        // Reached after a failed delete too. loadControls reads the names from the database again,
        // so a deleted statement drops out of the list.
        clear();
        return;
    default:
        return;
    }
}

void frmOperatingStatement::done(int result)
{
    storeChoices(this);
    QDialog::done(result);
}

// Esc is CANCEL, with its question about unsaved options.
void frmOperatingStatement::reject() { Cmd_Click(1); }

void frmOperatingStatement::closeEvent(QCloseEvent* event)
{
    // closeBox decides whether the window closes; false makes Qt ignore the request and keep the
    // dialog open.
    event->setAccepted(closeBox(this, clas));
}
