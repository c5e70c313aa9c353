/*
 * Shows one check in a modal dialog and lets it be corrected or deleted. showCheck loads it into
 * m_check and spreads it over the fields and the grid, one row per allocation; changes() reads the
 * widgets back, and the ledger is written only from Cmd_Click. m_check stays as loaded and is what
 * a new number and the save are held against. The company and account lists are shared by the rows
 * and must be loaded before growTo builds cells from them, while a row's department list depends
 * on the company chosen in that row.
 */
#include "checks/forms/CheckEntryWindow.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CheckEntry;

namespace {
// Pairs each trimmed text with its key, so the cells show the name while the program goes on
// working with the key.
QList<SpreadGrid::ListItem> items(const QList<TavrelGlobal::ListRow>& rows)
{
    QList<SpreadGrid::ListItem> list;
    for (const auto& r : rows) list.append({Vb::Trim(r.text), r.key});
    return list;
}

// Gives the position of the first entry with this key, counted from 0, or -1 when it is not
// listed. showCheck turns -1 into the first entry for a department, but passes it on as it is for
// a company or an account.
int indexOfKey(const QList<SpreadGrid::ListItem>& list, qint64 key)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].key.toLongLong() == key) return i;
    return -1;
}
}  // namespace

CheckRegister::CheckRegister(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckRegister"));
    setWindowTitle(QStringLiteral("Check Entry"));
    setModal(true);
    lblCompany = new QLabel(this);
    lblDepartment = new QLabel(this);
    txtCheck = new Tessary(this);
    txtCheck->setObjectName(QStringLiteral("txtCheck"));
    txtCheck->letSTYLE(Tessary::txtNUMERIC);
    // Six digits, the same width as the "#####0" pattern that showCheck and txtCheck_Validate
    // write into the field.
    txtCheck->letMaxLength(6);
    txtCheck->setMaximumWidth(90);
    lstVendors = new MultiColumnCombo(this);
    lstVendors->setObjectName(QStringLiteral("lstVendors"));
    lstVendors->setProperty("Tag", TavrelGlobal::FPTag);
    lstVendors->setColumns({QStringLiteral("Vendor"), QStringLiteral("Number")});
    dtCheck = new DatePicker(this);
    dtCheck->setObjectName(QStringLiteral("dtCheck"));
    chkRecon = new QCheckBox(QStringLiteral("Reconciled?"), this);
    txtNet = new QLineEdit(this);
    txtNet->setReadOnly(true);
    txtNet->setAlignment(Qt::AlignRight);
    txtTotal = new Tessary(this);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    txtTotal->letSTYLE(Tessary::txtNUMERIC);
    txtTotal->letMaxLength(13);
    txtTotal->letDecimals(2);
    txtTotal->letJustify(Tessary::txtRight);
    txtTotal->setReadOnly(true);               // the program keeps it as the sum of the rows
    txtTotal->setAlignment(Qt::AlignRight);
    txtTotal->setMaximumWidth(130);

    grdCheck = new SpreadGrid(this);
    grdCheck->setObjectName(QStringLiteral("grdCheck"));
    grdCheck->setMaxCols(6);
    grdCheck->setMaxRows(0);
    const char* headers[] = {"Delete", "Company", "Department", "Account", "Amount", ""};
    for (int c = DeleteCol; c <= KeyCol; ++c) grdCheck->setColumnHeader(c, QString::fromLatin1(headers[c - 1]));
    grdCheck->setColumnHidden(KeyCol - 1, true);   // the view counts from 0
    // The account column takes what the window's width leaves, so the amounts always show.
    grdCheck->setColumnWidth(DeleteCol - 1, 60);
    grdCheck->setColumnWidth(CompanyCol - 1, 200);
    grdCheck->setColumnWidth(DepartmentCol - 1, 200);
    grdCheck->setColumnWidth(AmountCol - 1, 130);
    grdCheck->horizontalHeader()->setSectionResizeMode(AccountCol - 1, QHeaderView::Stretch);

    const char* captions[3] = {"SAVE", "DELETE CHECK", "CANCEL"};
    auto* buttons = new QHBoxLayout;
    // The loop index becomes the argument of Cmd_Click, so the order of the captions must match
    // the cases there.
    for (int i = 0; i < 3; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        buttons->addWidget(Cmd[size_t(i)]);
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    }
    Cmd[0]->setDefault(true);

    auto* top = new QGridLayout;
    top->addWidget(lblCompany, 0, 0, 1, 2);
    top->addWidget(lblDepartment, 0, 2, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Check#:"), this), 1, 0);
    top->addWidget(txtCheck, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Vendor:"), this), 1, 2);
    top->addWidget(lstVendors, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Date:"), this), 2, 0);
    top->addWidget(dtCheck, 2, 1);
    top->addWidget(chkRecon, 2, 2);
    top->addWidget(new QLabel(QStringLiteral("Net:"), this), 2, 3, Qt::AlignRight);
    top->addWidget(txtNet, 2, 4);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("To DELETE a single allocation: check delete box next to allocation and save check."), this));
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("CHECK TOTAL:"), this));
    totals->addWidget(txtTotal);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdCheck, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    resize(980, 560);
    WindowRoom::keepSize(this);

    // Another company means another set of departments, so the row's list is refilled at once and
    // falls back to its first entry when the present department is not in it.
    connect(grdCheck, &SpreadGrid::comboSelected, this, [this](int row, int col, int) {
        if (col == CompanyCol) fillDepartments(row, true);
        updateTotal();
    });
    // Reaching the last row adds SpareRows more: with 20 rows, entering row 20 makes 30. The
    // department list is refilled on entering its cell, this time without choosing an entry, so
    // that merely passing through does not change the allocation. The range test keeps the refill
    // away from rows the grid does not have.
    connect(grdCheck, &SpreadGrid::leaveCell, this, [this](int, int, int newRow, int newCol) {
        if (newRow >= grdCheck->maxRows()) growTo(grdCheck->maxRows() + SpareRows);
        if (newCol == DepartmentCol && newRow >= 1 && newRow <= grdCheck->maxRows()) fillDepartments(newRow, false);
    });
    // Ticking Delete locks the row from company to amount, and unticking opens it again. The loop
    // leaves out the Delete column itself, so the mark can be taken back.
    connect(grdCheck, &SpreadGrid::cellChanged, this, [this](int row, int col) {
        if (col == DeleteCol) {
            const bool locked = grdCheck->isChecked(row, DeleteCol);
            for (int c = CompanyCol; c <= AmountCol; ++c) grdCheck->setLocked(row, c, locked);
        }
        updateTotal();
    });
    // Validation waits until editing is finished, so a half-typed number is not looked up as a
    // duplicate.
    connect(txtCheck, &QLineEdit::editingFinished, this, [this] { txtCheck_Validate(); });
}

CheckRegister::~CheckRegister()
{
    // The fields outlive the members: leaving the check number while they go must not validate it.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

// Builds the list from the key in the row's company cell, so the company must be set before this
// is called. A key that holds no number counts as company 0.
void CheckRegister::fillDepartments(int row, bool firstWhenMissing)
{
    const QVariant company = grdCheck->key(row, CompanyCol);
    const auto list = items(TavrelGlobal::departmentRows(true, qint32(company.toLongLong())));
    grdCheck->setDropDownCell(row, DepartmentCol, list);      // keeps the department chosen when listed
    if (firstWhenMissing && grdCheck->listIndex(row, DepartmentCol) < 0 && !list.isEmpty())
        grdCheck->setListIndex(row, DepartmentCol, 0);
}

void CheckRegister::growTo(int rows)
{
    const int first = grdCheck->maxRows() + 1;
    // The grid only grows here: a request for no more rows than there are returns at once, and
    // rows already filled are left alone.
    if (rows < first) return;
    grdCheck->setMaxRows(rows);
    for (int row = first; row <= rows; ++row) {
        grdCheck->setCheckBoxCell(row, DeleteCol);
        grdCheck->setDropDownCell(row, CompanyCol, m_companies);
        // The department list starts empty because it depends on the company; fillDepartments
        // supplies it once a company is chosen or the cell is entered.
        grdCheck->setDropDownCell(row, DepartmentCol, {});
        grdCheck->setDropDownCell(row, AccountCol, m_accounts);
        grdCheck->setNumberCell(row, AmountCol, 2);
    }
}

// Gives true both when the check was shown and when showCheck refused it, so the result does not
// tell the two apart. The dialog is a local object and goes away after exec() returns.
bool CheckRegister::openCheck(QWidget* parent, const QString& checkKey)
{
    CheckRegister window(parent);
    // Places the dialog 13 pixels right of and 70 below the parent's top left corner, or at that
    // point of the screen when there is no parent.
    window.move(parent ? parent->mapToGlobal(QPoint(13, 70)) : QPoint(13, 70));
    if (!window.showCheck(checkKey)) return true;
    window.exec();
    return true;
}

bool CheckRegister::showCheck(const QString& tag)
{
    const Proc proc("CheckRegister_Form_Activate");
    db::Database& d = TavrelGlobal::ledgerDb();
    // Loading comes before any field is touched, so a check that cannot be loaded leaves the
    // window as it was.
    if (!load(d, parseKey(tag), m_check)) return false;
    TavrelGlobal::GetVendors(this);
    lblCompany->setText(m_check.companyName);
    lblDepartment->setText(m_check.departmentName);
    txtCheck->setText(Vb::Format(m_check.key.check, QStringLiteral("#####0")));
    // Starts with nothing selected, so a vendor missing from the list stays at -1; changes() then
    // hands on an empty vendor instead of some other one.
    lstVendors->setCurrentRow(-1);
    for (int r = 0; r < lstVendors->rowCount(); ++r)
        if (lstVendors->key(r).toLongLong() == m_check.vendor) lstVendors->setCurrentRow(r);
    dtCheck->setDate(m_check.date);
    chkRecon->setChecked(m_check.reconciled);

    grdCheck->setRedraw(false);
    // Both lists must be in place before growTo below, which puts them into the cells of the rows
    // it makes.
    m_companies = items(TavrelGlobal::companyRows(true));
    m_accounts = items(TavrelGlobal::accountRows(true).rows);
    // Going down to no rows makes growTo build every row afresh; otherwise it would prepare only
    // those beyond the present count.
    grdCheck->setMaxRows(0);
    // A check with 5 allocations gets max(20, 15) = 20 rows; one with 25 gets 35.
    growTo(std::max<int>(MinRows, int(m_check.rows.size()) + SpareRows));
    Currency sum;
    for (size_t i = 0; i < m_check.rows.size(); ++i) {
        const LoadedRow& r = m_check.rows[i];
        const int row = int(i) + 1;
        grdCheck->setListIndex(row, CompanyCol, indexOfKey(m_companies, r.company));
        // Must follow the company, whose key decides the departments listed, and come before the
        // search for the row's own department in that list.
        fillDepartments(row, false);
        const int department = indexOfKey(grdCheck->listItems(row, DepartmentCol), r.department);
        grdCheck->setListIndex(row, DepartmentCol, department < 0 ? 0 : department);
        grdCheck->setListIndex(row, AccountCol, indexOfKey(m_accounts, r.account));
        grdCheck->setValue(row, AmountCol, QVariant::fromValue(r.amount));
        // The hidden column ties the grid row to its ledger entry; changes() returns it as
        // ledgerKey with whatever was edited in the row.
        grdCheck->setKey(row, KeyCol, r.ledgerKey);
        sum += r.amount;
    }
    QStringList companyNames;
    for (const SpreadGrid::ListItem& c : m_companies) companyNames << c.text;
    WindowRoom::fitColumn(grdCheck->horizontalHeader(), CompanyCol - 1, companyNames, 50, true);   // names in full
    // The net is the sum of the amounts as loaded. updateTotal later rewrites only the total, so
    // the two part as soon as the allocations add up differently, and SAVE asks about it.
    txtNet->setText(MoneyText::padded(sum, MoneyText::Digits10, 13));
    txtTotal->setText(txtNet->text());
    grdCheck->setRedraw(true);
    grdCheck->setActiveCell(1, CompanyCol);
    return true;
}

// Collects the whole window as it stands. No grid row is left out, neither the spare ones nor
// those marked for deletion, so telling them apart is left to the functions that receive the rows.
Changes CheckRegister::changes() const
{
    Changes ch;
    ch.checkNumber = qint64(Vb::Val(txtCheck->text()));
    ch.date = dtCheck->date();
    const int vendor = lstVendors->currentRow();
    // An empty QVariant stands for no vendor selected.
    ch.vendor = vendor < 0 ? QVariant() : lstVendors->key(vendor);
    ch.reconciled = chkRecon->isChecked();
    for (int row = 1; row <= grdCheck->maxRows(); ++row) {
        Allocation a;
        a.deleted = grdCheck->isChecked(row, DeleteCol);
        // Keys from the cells, never from the texts they show.
        a.company = grdCheck->key(row, CompanyCol);
        a.department = grdCheck->key(row, DepartmentCol);
        a.account = grdCheck->key(row, AccountCol);
        a.amount = grdCheck->value(row, AmountCol);
        a.ledgerKey = grdCheck->key(row, KeyCol).toLongLong();
        ch.rows.push_back(a);
    }
    return ch;
}

void CheckRegister::updateTotal()
{
    // Sums the very rows that SAVE would hand over, read through changes(), so the total cannot
    // rest on a second way of reading the grid.
    const std::optional<Currency> sum = total(changes().rows);
    txtTotal->setText(MoneyText::padded(sum, MoneyText::Digits8, 13));
}

void CheckRegister::txtCheck_Validate()
{
    const qint64 number = qint64(Vb::Val(txtCheck->text()));
    // Leaving the field with the loaded number still in it asks nothing and looks nothing up.
    if (number == m_check.key.check) return;
    // The duplicate test comes before the question, so the user is not asked to confirm a number
    // that is then refused. The loaded number is put back.
    if (duplicateNumber(TavrelGlobal::ledgerDb(), m_check, number)) {
        LogError::ErrMsgBox(QStringLiteral("You have chosen a duplicate check number.  Check will not be saved."),
                            Msg::Exclamation, kTitle);
        txtCheck->setText(Vb::Format(m_check.key.check, QStringLiteral("#####0")));
        txtCheck->setFocus();
        return;
    }
    // Answering No keeps the typed number in the field and returns the focus there for another
    // entry.
    if (LogError::ErrMsgBox(QStringLiteral("You have changed the check number. Do you want to keep the new check number?"),
                            Msg::YesNo) != Msg::Yes)
        txtCheck->setFocus();
}

void CheckRegister::Cmd_Click(int index)
{
    const Proc proc("CheckRegister_Cmd_Click");
    db::Database& d = TavrelGlobal::ledgerDb();
    switch (index) {
    case 0: {
        // Sums the rows once more, so that the comparison below is made with what the grid holds
        // now.
        updateTotal();
        if (Vb::Val(txtTotal->text()) != Vb::Val(txtNet->text())
            && LogError::ErrMsgBox(QStringLiteral("Check net amount has changed.  Do you still want to save?"),
                                   Msg::YesNo | Msg::Critical | Msg::Question, kTitle) != Msg::Yes)
            return;
        save(d, m_check, changes());
        // Reached only when save returns: if it throws, the dialog is not accepted and the input
        // is still there.
        accept();
        break;
    }
    case 1:
        if (LogError::ErrMsgBox(QStringLiteral("Delete this check?"), Msg::YesNo, kTitle) != Msg::Yes) return;
        // The dialog closes only when deleteCheck reports success; otherwise the check stays on
        // the screen.
        if (deleteCheck(d, m_check)) accept();
        break;
    default: reject(); break;
    }
}
