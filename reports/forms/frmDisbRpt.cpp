/*
 * Collects the options of the disbursement report and puts them into the clsDisbRpt object behind
 * clas. Form_Load fills the lists and sets them first from the settings record and then from
 * values already in clas, so the latter win. DISPLAY checks every choice before it changes clas,
 * then updates m_record and calls done(), which writes the file. m_keepFile links the two ends: if
 * the file could not be read at opening, it is not written at closing.
 */
#include "reports/forms/frmDisbRpt.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "platform/Clock.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "reports/clsDisbRpt.h"
#include "core/forms/ReportDialogs.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace ReportDialogs;

namespace {
const QString kTitle = QStringLiteral("Disbursement Report");
// The ten journal names lie row by row in this grid: name i is in row i / 5, column i % 5, so name
// 7 is in row 1, column 2. Rows times columns must cover JournalCount, because Form_Load uses the
// cells without a null test.
constexpr int kRows = 2;
constexpr int kColumns = 5;

// Selects the account whose key is held in a settings field. A field that gives no key above 0
// leaves the list without a change. The list must be filled before this is called.
void selectAccount(MultiColumnCombo* list, const QString& field)
{
    const qint64 key = DisbSettings::accountKey(field);
    if (key > 0) list->setCurrentRow(rowOfKey(list, key));
}

// Gives 0 when nothing is selected, which is how an unused collection account is passed on.
qint32 keyOf(const MultiColumnCombo* list) { return list->currentRow() < 0 ? 0 : qint32(selectedKey(list)); }
}  // namespace

frmDisbRpt::frmDisbRpt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDisbRpt"));
    setWindowTitle(kTitle);
    setModal(true);
    lstCompanies = fpCombo(this, "lstCompanies");
    lstDepartments = fpCombo(this, "lstDepartments");
    lstBalAccount = fpCombo(this, "lstBalAccount");
    lstColAcct1 = fpCombo(this, "lstColAcct1");
    lstColAcct2 = fpCombo(this, "lstColAcct2");
    grdJournals = new QTableWidget(kRows, kColumns, this);
    grdJournals->setObjectName(QStringLiteral("grdJournals"));
    grdJournals->horizontalHeader()->setVisible(false);
    grdJournals->verticalHeader()->setVisible(false);
    grdJournals->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdJournals->setFixedHeight(grdJournals->rowHeight(0) * kRows + 4);
    // A new QTableWidget has no items, and item() returns null until they are set; Form_Load
    // writes to them directly.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) grdJournals->setItem(r, c, new QTableWidgetItem);
    lstMonth = new QComboBox(this);
    lstMonth->setObjectName(QStringLiteral("lstMonth"));
    for (int m = 1; m <= 12; ++m) lstMonth->addItem(QString::number(m));
    chkPriorYear = checkBox(this, "chkPriorYear", "Check for prior year report");
    auto* buttons = buttonRow(this, Cmd, {"DISPLAY", "CANCEL"}, [this](int i) { Cmd_Click(i); });

    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto addRow = [&](const char* label, QWidget* widget) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(widget, row++, 1, 1, 2);
    };
    addRow("Company:", lstCompanies);
    addRow("Department:", lstDepartments);
    addRow("Balance Account:", lstBalAccount);
    addRow("Collection Account 1:", lstColAcct1);
    addRow("Collection Account 2:", lstColAcct2);
    grid->addWidget(new QLabel(QStringLiteral("Journals:"), this), row, 0, Qt::AlignTop);
    grid->addWidget(grdJournals, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Report Month:"), this), row, 0);
    grid->addWidget(lstMonth, row, 1);
    grid->addWidget(chkPriorYear, row++, 2);
    grid->addLayout(buttons, row, 0, 1, 3);
    resize(640, sizeHint().height());

    // activated comes only from a choice by the user. Selecting a row in code does not run the
    // handler, so Form_Load fills the departments itself.
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { lstCompanies_Click(); });
}

void frmDisbRpt::install() { ReportDialogs::install<frmDisbRpt, clsDisbRpt>(); }

// Needs clas to be set beforehand if earlier choices are to be shown; without a company in clas
// the dialog keeps the settings values and the current month.
void frmDisbRpt::Form_Load()
{
    const Proc proc("frmDisbRpt_Form_Load");
    centre(this);
    try {
        m_record = DisbSettings::read(DisbSettings::path());
        // Account fields are converted right after reading, so the selection below and a later
        // write both work with the converted form.
        m_record.balanceAccount = DisbSettings::convertOldAccount(m_record.balanceAccount);
        m_record.collectionAccount1 = DisbSettings::convertOldAccount(m_record.collectionAccount1);
        m_record.collectionAccount2 = DisbSettings::convertOldAccount(m_record.collectionAccount2);
    } catch (const AppError& e) {
        // Starts again from an empty record, since the failure may have come after some fields
        // were already filled. The flag keeps done() from replacing the unreadable file with these
        // blanks.
        m_record = DisbSettings::Record{};
        m_keepFile = true;
        MsgBox(e.description(), Msg::OKOnly | Msg::Exclamation, kTitle);
    }
    TavrelGlobal::GetCompanies(this);
    TavrelGlobal::getAccounts(lstBalAccount, 0, QStringLiteral("001_"));
    TavrelGlobal::getAccounts(lstColAcct1, 0, QStringLiteral("004_"));
    TavrelGlobal::getAccounts(lstColAcct2, 0, QStringLiteral("004_"));
    selectAccount(lstBalAccount, m_record.balanceAccount);
    selectAccount(lstColAcct1, m_record.collectionAccount1);
    selectAccount(lstColAcct2, m_record.collectionAccount2);
    for (int i = 0; i < DisbSettings::JournalCount; ++i)
        grdJournals->item(i / kColumns, i % kColumns)->setText(Vb::Trim(m_record.journals[size_t(i)]));
    lstMonth->setCurrentIndex(Clock::today().month() - 1);
    if (!clas || clas->Company <= 0) return;
    lstCompanies->setCurrentRow(rowOfKey(lstCompanies, clas->Company));
    // Departments belong to a company, so they are loaded only when the company in clas was found
    // in the list, and before the department is selected.
    if (lstCompanies->currentRow() >= 0) {
        TavrelGlobal::GetDepartments(this, clas->Company);
        if (clas->Department > 0) lstDepartments->setCurrentRow(rowOfKey(lstDepartments, clas->Department));
    }
    if (clas->rptMonth >= 1 && clas->rptMonth <= 12) lstMonth->setCurrentIndex(clas->rptMonth - 1);
    // rptYear is a flag here and not a year: Cmd_Click stores 1 for a prior year report and 0
    // otherwise.
    chkPriorYear->setChecked(clas->rptYear != 0);
}

// Reloads the departments for the new company, as the old keys no longer apply, and selects the
// first one so that DISPLAY does not refuse for a missing department.
void frmDisbRpt::lstCompanies_Click()
{
    if (lstCompanies->currentRow() < 0) return;
    TavrelGlobal::GetDepartments(this, qint32(selectedKey(lstCompanies)));
    if (lstDepartments->rowCount() > 0) lstDepartments->setCurrentRow(0);
}

// Tests all the input first and returns at the first problem with a message. Nothing in clas, the
// global journal list or m_record is changed until the last test has passed, so a refused click
// leaves no half-made choice.
void frmDisbRpt::Cmd_Click(int index)
{
    const Proc proc("frmDisbRpt_Cmd_Click");
    if (index == 1) {
        cancelReport(this, clas);
        return;
    }
    if (!clas) return;
    const auto refuse = [](const QString& text) { MsgBox(text, Msg::OKOnly, kTitle); };
    if (lstCompanies->currentRow() < 0) return refuse(QStringLiteral("You must select a Company to print."));
    if (lstDepartments->currentRow() < 0) return refuse(QStringLiteral("You must select a Department to print."));
    if (lstBalAccount->currentRow() < 0) return refuse(QStringLiteral("You must select a Balance Account to print."));
    // One collection account is enough; the other then goes to clas as key 0 through keyOf.
    if (lstColAcct1->currentRow() < 0 && lstColAcct2->currentRow() < 0)
        return refuse(QStringLiteral("You must select at least one Collection Account to print."));
    std::array<QString, DisbSettings::JournalCount> journals;
    for (int i = 0; i < DisbSettings::JournalCount; ++i) {
        const QTableWidgetItem* cell = grdJournals->item(i / kColumns, i % kColumns);
        const QString name = Vb::Trim(cell ? cell->text() : QString());
        // The file keeps 10 characters: a longer name would be cut and select other journals.
        if (name.size() > DisbSettings::JournalFieldLength)
            return refuse(QStringLiteral("The journal name \"%1\" is longer than %2 characters.")
                              .arg(name)
                              .arg(DisbSettings::JournalFieldLength));
        journals[size_t(i)] = name;
    }
    // Blank cells are allowed, but the names taken from all the cells together must not come out
    // empty.
    const QStringList names = DisbSettings::journalNames(journals);
    if (names.isEmpty()) return refuse(QStringLiteral("You must enter at least one Journal to print."));

    clas->CompanyName = selectedText(lstCompanies);
    clas->Company = qint32(selectedKey(lstCompanies));
    clas->DepartmentName = selectedText(lstDepartments);
    clas->Department = qint32(selectedKey(lstDepartments));
    clas->BalanceAccount = keyOf(lstBalAccount);
    clas->CollectionAccount1 = keyOf(lstColAcct1);
    clas->CollectionAccount2 = keyOf(lstColAcct2);
    TavrelGlobal::gDisbJournals = names;
    // The record receives the journals and the three accounts. Company, department, month and the
    // prior year tick go to clas alone, so this dialog does not keep them in the file.
    m_record.journals = journals;
    // The list starts at index 0 for month 1, so index 11 gives month 12; Form_Load subtracts the
    // 1 again.
    clas->rptMonth = qint16(lstMonth->currentIndex() + 1);
    clas->rptYear = chkPriorYear->isChecked() ? qint16(1) : qint16(0);
    // Turned back into the text form that selectAccount reads at the next opening.
    m_record.balanceAccount = DisbSettings::accountField(clas->BalanceAccount);
    m_record.collectionAccount1 = DisbSettings::accountField(clas->CollectionAccount1);
    m_record.collectionAccount2 = DisbSettings::accountField(clas->CollectionAccount2);
    done(QDialog::Accepted);
}

// Writes the record before the dialog closes. A failed write is shown, but the dialog still ends
// as accepted and the report can go on with the values in clas.
void frmDisbRpt::done(int result)
{
    // Only DISPLAY keeps the choices: a cancelled dialog leaves the file as it was.
    if (result == QDialog::Accepted && !m_written && !m_keepFile) {
        // Set before the attempt, so a second call of done() neither writes again nor repeats the
        // message after a failure.
        m_written = true;
        try {
            DisbSettings::write(DisbSettings::path(), m_record);
        } catch (const AppError& e) {
            LogError::ErrMsgBox(e.description(), Msg::OKOnly + Msg::Exclamation, kTitle);
        }
    }
    QDialog::done(result);
}

// Esc and the close box cancel.
void frmDisbRpt::reject() { Cmd_Click(1); }

// Accepts the event itself and does not call QDialog::closeEvent, which would call reject() and
// run the cancel steps a second time.
void frmDisbRpt::closeEvent(QCloseEvent* event)
{
    closeBox(this, clas);
    event->accept();
}
