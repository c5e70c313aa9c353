/*
 * Builds the dialog for one invoice or batch template, fills it from a stored row and hands what
 * was typed to InvoiceEntry::save. editInvoice reads the row into gInvoiceRs and sets gEditInvoice
 * before runEntryLoop makes the window, whose constructor then unpacks it; with the flag off the
 * constructor starts an entry from the gLast values. form gathers the fields, context adds the
 * loaded key and the splits callback, and both SAVE and Show Splits pass them on. A button that
 * ends the window leaves its outcome in the globals, from which runEntryLoop decides whether to
 * open another.
 */
#include "payables/forms/Invoice.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "payables/InvoiceBook.h"
#include "payables/InvoiceLookups.h"
#include "payables/Memos.h"
#include "payables/VendorMaster.h"
#include "payables/forms/InvoiceDistributions.h"
#include "platform/Clock.h"
#include "platform/MessageHost.h"
#include "platform/Settings.h"
#include "platform/VbRuntime.h"
#include "platform/ui/MultiColumnCombo.h"
#include "textentry/Tessary.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace TavrelGlobal;
using InvoiceEntry::Title;

namespace {

MultiColumnCombo* fpList(QWidget* parent, const char* name)
{
    auto* combo = new MultiColumnCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setProperty("Tag", FPTag);
    combo->setColumns({QStringLiteral("Name"), QStringLiteral("Key")});
    return combo;
}

Tessary* entry(QWidget* parent, const QString& name, Tessary::txtSTYLE style, int width, int decimals = 0)
{
    auto* f = new Tessary(parent);
    f->setObjectName(name);
    f->letSTYLE(style);
    f->letMaxLength(width);
    if (decimals) f->letDecimals(decimals);
    if (style == Tessary::txtNUMERIC) f->letJustify(Tessary::txtRight);
    // Room for the longest value, a sign and separators included.
    f->setMinimumWidth(WindowRoom::textWidth(f, width + 4));
    return f;
}

QString amountText(Currency c) { return Vb::Format(c, QStringLiteral("#######0.00")); }

// No value means nothing is chosen, which is not the same as a key of 0; showComment and
// companyChosen test for both.
std::optional<qint32> keyOf(const MultiColumnCombo* list)
{
    if (list->currentRow() < 0 || list->currentKey().isNull()) return std::nullopt;
    return qint32(list->currentKey().toLongLong());
}

// The position in the list is the stored PayFlag value, and likewise for the frequencies below, so
// the order must not change. A template keeps its frequency in the same PayFlag column, where 3
// means Monthly.
const char* const kPayFlags[] = {"0 = Don't Pay", "1 = Pay", "2 = Pay - Force Disc", "3 =<not selected>", "4 = Paid"};
const char* const kFrequencies[] = {"On-Demand", "Weekly", "Semi Monthly", "Monthly", "Bi-Monthly", "Quarterly", "Yearly"};

}  // namespace

// Works in three stages: widgets and layout, connections, then the data. The same fields exist for
// invoices and templates, and m_book.templates decides only labels, places and what is hidden, so
// form and unpack can use the fields in either case.
Invoice::Invoice(const InvoiceBook& book, QWidget* parent) : QDialog(parent), m_book(book)
{
    setObjectName(QStringLiteral("Invoice"));
    setWindowTitle(m_book.templates ? QStringLiteral("Batch Invoice ") : QStringLiteral("Invoice"));
    resize(582, 377);   // 8730 by 5655 twips
    lstVendors = fpList(this, "lstVendors");
    lstInvoices = new QComboBox(this);
    lstInvoices->setObjectName(QStringLiteral("lstInvoices"));
    lstInvoices->setEditable(true);
    // A number typed and confirmed with Enter is not added to the list by the combo box;
    // numberSaved adds it once the invoice is stored.
    lstInvoices->setInsertPolicy(QComboBox::NoInsert);
    // The rest of the class goes by these indexes. Dates: 0 invoice date, or last paid for a
    // template, 1 due date, 2 check date. Amounts: 0 invoice amount, 1 allowance, 2 discount, 3
    // check number, which has no decimals, 4 amount to pay, 5 amount paid.
    for (int i = 0; i < 3; ++i) dtVendors[size_t(i)] = entry(this, QStringLiteral("dtVendors_%1").arg(i), Tessary::txtDATE, 10);
    for (int i = 0; i < 6; ++i)
        txtInvoice[size_t(i)] = entry(this, QStringLiteral("txtInvoice_%1").arg(i), Tessary::txtNUMERIC, 11, i == 3 ? 0 : 2);
    lstCompanies = fpList(this, "lstCompanies");
    lstDepartments = fpList(this, "lstDepartments");
    lstChkGrp = new QComboBox(this);
    lstChkGrp->setObjectName(QStringLiteral("lstChkGrp"));
    // One row for each group from 0 to 99 in order, so the row index is the group number; form and
    // unpack use it as such.
    for (int g = 0; g <= 99; ++g) lstChkGrp->addItem(QStringLiteral("%1").arg(g, 2));
    txtMemo = new QLineEdit(this);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    txtMemo->setMaxLength(InvoiceEntry::MemoWidth);
    lstAccounts = fpList(this, "lstAccounts");
    lstJournals = new MultiColumnCombo(this);
    lstJournals->setObjectName(QStringLiteral("lstJournals"));
    chkSplit = new QCheckBox(QStringLiteral("Split"), this);
    chkSplit->setObjectName(QStringLiteral("chkSplit"));
    cmdDist = new QPushButton(QStringLiteral("Show Splits"), this);
    cmdDist->setObjectName(QStringLiteral("cmdDist"));
    cmdDist->setAutoDefault(false);
    lstPayFlag = new QComboBox(this);
    lstPayFlag->setObjectName(QStringLiteral("lstPayFlag"));
    for (const char* t : kPayFlags) lstPayFlag->addItem(QString::fromLatin1(t));
    lstFrequency = new QComboBox(this);
    lstFrequency->setObjectName(QStringLiteral("lstFrequency"));
    for (const char* t : kFrequencies) lstFrequency->addItem(QString::fromLatin1(t));
    lblComment = new QLabel(this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setWordWrap(true);

    auto* grid = new QGridLayout;
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Vendor:"), this), r, 0);
    grid->addWidget(lstVendors, r, 1, 1, 3);
    grid->addWidget(lblComment, r++, 4, 2, 2);
    grid->addWidget(new QLabel(m_book.templates ? QStringLiteral("Description") : QStringLiteral("Invoice Number"), this), r, 0);
    grid->addWidget(lstInvoices, r++, 1, 1, 3);
    grid->addWidget(new QLabel(m_book.templates ? QStringLiteral("Frequency") : QStringLiteral("Invoice Date:"), this), r, 0);
    grid->addWidget(m_book.templates ? static_cast<QWidget*>(lstFrequency) : dtVendors[0], r, 1);
    if (m_book.templates) {
        lblLastPaid = new QLabel(QStringLiteral("Last Paid:"), this);
        lblLastPaid->setObjectName(QStringLiteral("lblLastPaid"));
        grid->addWidget(lblLastPaid, r, 2);
        grid->addWidget(dtVendors[0], r, 3);
    } else {
        // Made for both books but placed in the grid only for templates; left visible it would lie
        // loose over the top left corner of the window.
        lstFrequency->hide();
    }
    grid->addWidget(new QLabel(m_book.templates ? QStringLiteral("Next Due") : QStringLiteral("Due Date:"), this), r, 4);
    grid->addWidget(dtVendors[1], r++, 5);
    grid->addWidget(new QLabel(QStringLiteral("Invoice Amount"), this), r, 0);
    grid->addWidget(txtInvoice[0], r, 1);
    grid->addWidget(new QLabel(QStringLiteral("(FULL Amount Due)"), this), r++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Allowance"), this), r, 0);
    grid->addWidget(txtInvoice[1], r, 1);
    grid->addWidget(new QLabel(QStringLiteral("(Amount NOT Subject to Discount)"), this), r++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Discount"), this), r, 0);
    grid->addWidget(txtInvoice[2], r, 1);
    grid->addWidget(new QLabel(m_book.templates ? QStringLiteral("%") : QStringLiteral("(amount if pre-paid; % if not pre-paid)"), this),
                    r++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Company"), this), r, 0);
    grid->addWidget(lstCompanies, r, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Department"), this), r, 3);
    grid->addWidget(lstDepartments, r++, 4, 1, 2);

    auto* memoFrame = new QGroupBox(m_book.templates ? QStringLiteral("Memo Line") : QStringLiteral("Check Group / Memo Line"), this);
    auto* memoRow = new QHBoxLayout(memoFrame);
    memoRow->addWidget(lstChkGrp);
    memoRow->addWidget(txtMemo, 1);
    grid->addWidget(memoFrame, r++, 0, 1, 6);

    auto* distFrame = new QGroupBox(QStringLiteral("Distributions"), this);
    auto* dist = new QGridLayout(distFrame);
    dist->addWidget(new QLabel(QStringLiteral("Account"), this), 0, 0);
    dist->addWidget(lstAccounts, 0, 1);
    dist->addWidget(new QLabel(QStringLiteral("Journal"), this), 1, 0);
    dist->addWidget(lstJournals, 1, 1);
    dist->addWidget(chkSplit, 0, 2);
    dist->addWidget(cmdDist, 1, 2);
    auto* accountBy = new QGroupBox(QStringLiteral("Account By:"), this);
    auto* byRow = new QVBoxLayout(accountBy);
    auto* group = new QButtonGroup(this);
    const char* byCaptions[] = {"Name", "New Acct Number", "Old Acct Number"};
    for (int i = 0; i < 3; ++i) {
        Option1[size_t(i)] = new QRadioButton(QString::fromLatin1(byCaptions[i]), this);
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        group->addButton(Option1[size_t(i)], i);
        byRow->addWidget(Option1[size_t(i)]);
    }
    grid->addWidget(distFrame, r, 0, 1, 4);
    grid->addWidget(accountBy, r++, 4, 1, 2);

    auto* prePaid = new QGroupBox(QStringLiteral("Pre-Paid Check Data"), this);
    auto* prePaidRow = new QHBoxLayout(prePaid);
    prePaidRow->addWidget(txtInvoice[3]);
    prePaidRow->addWidget(dtVendors[2]);
    auto* payFlag = new QGroupBox(QStringLiteral("Pay Flag"), this);
    auto* payRow = new QHBoxLayout(payFlag);
    payRow->addWidget(lstPayFlag);
    auto* toPay = new QGroupBox(this);
    auto* toPayRow = new QGridLayout(toPay);
    toPayRow->addWidget(new QLabel(QStringLiteral("Amount to Pay:"), this), 0, 0);
    toPayRow->addWidget(txtInvoice[4], 0, 1);
    toPayRow->addWidget(new QLabel(QStringLiteral("Amount Paid:"), this), 1, 0);
    toPayRow->addWidget(txtInvoice[5], 1, 1);
    grid->addWidget(prePaid, r, 0, 1, 2);
    grid->addWidget(payFlag, r, 2, 1, 2);
    grid->addWidget(toPay, r++, 4, 1, 2);
    // The layouts have made these frames the parents of their fields, so hiding a frame hides the
    // fields in it. form still reads the two hidden amounts.
    if (m_book.templates) {
        payFlag->hide();
        toPay->hide();
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* captions[] = {"NEW", "SAVE", "EXIT"};
    for (int i = 0; i < 3; ++i) {
        Cmd[size_t(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Cmd[size_t(i)]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        // A push button in a dialog is auto-default from the start and would take Enter while it
        // has the focus; with that switched off, Enter stays with SAVE.
        Cmd[size_t(i)]->setAutoDefault(false);
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        buttons->addWidget(Cmd[size_t(i)]);
    }
    Cmd[1]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Tab goes down the window row by row, left to right, whatever order the fields were made in.
    QWidget* tabOrder[] = {lstVendors, lstInvoices, lstFrequency, dtVendors[0], dtVendors[1], txtInvoice[0],
                           txtInvoice[1], txtInvoice[2], lstCompanies, lstDepartments, lstChkGrp, txtMemo,
                           lstAccounts, chkSplit, lstJournals, cmdDist, Option1[0], Option1[1], Option1[2],
                           txtInvoice[3], dtVendors[2], lstPayFlag, txtInvoice[4], txtInvoice[5], Cmd[0], Cmd[1], Cmd[2]};
    for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // activated is sent for a choice made by the user, not for setCurrentIndex, so code that
    // selects a row itself also calls vendorChosen, numberChosen or companyChosen where their work
    // is wanted.
    connect(lstVendors, QOverload<int>::of(&QComboBox::activated), this, [this] { vendorChosen(); });
    connect(lstInvoices, QOverload<int>::of(&QComboBox::activated), this, [this] { numberChosen(); });
    connect(lstCompanies, QOverload<int>::of(&QComboBox::activated), this, [this] { companyChosen(); });
    connect(lstDepartments, QOverload<int>::of(&QComboBox::activated), this, [this] { reloadMemo(); });
    connect(lstChkGrp, QOverload<int>::of(&QComboBox::activated), this, [this] { reloadMemo(); });
    connect(cmdDist, &QPushButton::clicked, this, &Invoice::showSplits);
    // Leaving the company, department or check-group list reloads the memo.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The focus can sit in a part of the combo box, such as its edit line or its open list, so
        // the test climbs the parents. Moving between those parts is not leaving.
        const auto within = [](QWidget* w, QWidget* list) {
            for (; w; w = w->parentWidget())
                if (w == list) return true;
            return false;
        };
        // A null now, when the application itself loses the focus, also counts as leaving. Going
        // from one of these lists straight to another reloads the memo as well.
        for (QWidget* list : {static_cast<QWidget*>(lstCompanies), static_cast<QWidget*>(lstDepartments),
                              static_cast<QWidget*>(lstChkGrp)})
            if (within(old, list) && !within(now, list)) reloadMemo();
    });
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        Settings::SaveSetting(AppTitle, QStringLiteral("Settings"), QStringLiteral("AcctAccess"), QString::number(id));
        fillAccounts(id);
    });

    // Opening.
    const Proc proc("Invoice_Form_Load");
    try {
        dtVendors[0]->letText(Vb::dateText(Clock::today()));
        dtVendors[1]->letText(Vb::dateText(Clock::today()));
        dtVendors[2]->letText(QString());
        GetVendors(this);
        GetCompanies(this);
        GetJournals(this);
        lstJournals->setCurrentRow(-1);
        // The stored text is not relied on: "abc" reads as 0 and 7 is clamped to 2, so the index
        // into Option1 stays in range. setChecked sends no idClicked, which is why the accounts
        // are filled by a call of their own.
        const int order = Settings::GetSetting(AppTitle, QStringLiteral("Settings"), QStringLiteral("AcctAccess"), QStringLiteral("0")).toInt();
        Option1[size_t(std::clamp(order, 0, 2))]->setChecked(true);
        fillAccounts(std::clamp(order, 0, 2));
        lstCompanies->setCurrentRow(-1);
        lstVendors->setCurrentRow(-1);
        lstPayFlag->setCurrentIndex(-1);
        lstChkGrp->setCurrentIndex(0);
        if (gEditInvoice && !gInvoiceRs.eof()) {
            m_loadedKey = gInvoiceRs.integer(QStringLiteral("InvoiceKey"));
            // Kept beside the key so that form can still name the vendor when it is no longer in
            // the list and no row can be selected for it.
            m_loadedVendor = qint32(gInvoiceRs.integer(QStringLiteral("VendorNumber")));
            if (m_book.templates) setWindowTitle(windowTitle() + QStringLiteral("EDIT"));
            lstVendors->selectKey(qint64(gInvoiceRs.integer(QStringLiteral("VendorNumber"))));
            fillNumbers(qint32(gInvoiceRs.integer(QStringLiteral("VendorNumber"))));
            m_filling = true;
            unpack();
            // Comes after fillNumbers, which empties the field. In an editable combo box this
            // shows the number even when the list does not contain it.
            lstInvoices->setCurrentText(gInvoiceRs.text(QStringLiteral("InvoiceNumber")));
            m_filling = false;
            gEditInvoice = false;
        } else {
            if (m_book.templates) setWindowTitle(windowTitle() + QStringLiteral("ENTRY"));
            // An index of -1 means nothing is remembered. The department has to come after the
            // company, because companyChosen refills the departments and picks the first one.
            if (gLastVendorIndex >= 0) {
                lstVendors->setCurrentRow(gLastVendorIndex);
                vendorChosen();
            }
            if (gLastCompanyIndex >= 0) {
                lstCompanies->setCurrentRow(gLastCompanyIndex);
                companyChosen();
            }
            if (gLastDepartmentIndex >= 0) lstDepartments->setCurrentRow(gLastDepartmentIndex);
            // With nothing remembered the invoice date keeps today's date from above, while the
            // due date is emptied.
            if (gLastInvoiceDate > NoDate) dtVendors[0]->letText(Vb::dateText(gLastInvoiceDate));
            dtVendors[1]->letText(gLastDueDate > NoDate ? Vb::dateText(gLastDueDate) : QString());
            lstInvoices->setCurrentText(QString());
            // A new template has not been paid yet: no "Last Paid:" date to show or store.
            if (m_book.templates) showLastPaid(false);
        }
    } catch (const AppError& e) {
        MessageHost::current().beep();
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
    WindowRoom::keepSize(this);
}

Invoice::~Invoice()
{
    // The children go before this object does; their focus changes are no longer ours.
    disconnect(m_focusWatch);
}

// Hiding the date also empties it, because form reads the field whether it can be seen or not. The
// label exists only for templates.
void Invoice::showLastPaid(bool shown)
{
    if (!shown) dtVendors[0]->letText(QString());
    dtVendors[0]->setVisible(shown);
    if (lblLastPaid) lblLastPaid->setVisible(shown);
}

// Refills the number list for a vendor. The list is emptied before the read, so a failed read
// leaves it empty; the error is shown here and false tells the caller to stop.
bool Invoice::fillNumbers(qint32 vendor)
{
    m_filling = true;
    lstInvoices->clear();
    bool read = true;
    try {
        lstInvoices->addItems(invoiceNumbers(ledgerDb(), m_book, vendor));
    } catch (const AppError& e) {
        read = false;
        LogError::ReportError(e, QStringLiteral("Error while reading Invoices table: "), Msg::Critical, LogError::currentProc());
    }
    m_filling = false;
    return read;
}

void Invoice::numberSaved(const QString& number)
{
    // Selected without loading it again: the window already shows it.
    m_filling = true;
    int index = lstInvoices->findText(number);
    if (index < 0) {
        lstInvoices->addItem(number);
        index = lstInvoices->count() - 1;
    }
    lstInvoices->setCurrentIndex(index);
    m_filling = false;
}

// Refilling the list drops the account chosen before, so after a change of order it has to be
// chosen again.
void Invoice::fillAccounts(int order)
{
    getAccounts(lstAccounts, order);
    lstAccounts->setCurrentRow(-1);
}

qint32 Invoice::loadedBatch() const
{
    return memoBatch(ledgerDb(), m_book, m_loadedKey);
}

// Goes back to the plain look first, so a vendor without a comment does not keep the box of the
// one before.
void Invoice::showComment()
{
    lblComment->clear();
    lblComment->setFrameShape(QFrame::NoFrame);
    lblComment->setStyleSheet(QStringLiteral("background-color: #C0FFFF;"));
    const std::optional<qint32> vendor = keyOf(lstVendors);
    if (!vendor || *vendor <= 0) return;
    const QString comment = VendorMaster::vendorComment(ledgerDb(), *vendor);
    if (comment.isEmpty()) return;
    lblComment->setText(comment);
    lblComment->setFrameShape(QFrame::Box);
    lblComment->setStyleSheet(QStringLiteral("background-color: #FFFFC0;"));
}

// Shows the vendor's comment and numbers. An entry that is not stored yet keeps its amounts; when
// a stored invoice was on show, the window is cleared and goes on to the new vendor's first
// invoice.
void Invoice::vendorChosen()
{
    const Proc proc("Invoice_lstVendors_Click");
    try {
        showComment();
        const std::optional<qint32> vendor = keyOf(lstVendors);
        if (!vendor) lstInvoices->clear();
        else if (!fillNumbers(*vendor)) return;   // told; the window keeps what it shows
        m_filling = true;
        lstInvoices->setCurrentIndex(-1);
        m_filling = false;
        if (loaded()) {
            clearWindow(true);
            if (lstInvoices->count() > 0) {
                lstInvoices->setCurrentIndex(0);
                numberChosen();
            } else {
                // Without this the next save would still carry the key of the former vendor's
                // invoice.
                m_loadedKey.reset();
            }
        }
    } catch (const AppError& e) {
        m_filling = false;
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
}

// Loads the chosen number. The text is taken before the window is cleared, and a number that
// GetInvoice does not find leaves everything as it stands.
void Invoice::numberChosen()
{
    if (m_filling || gEditInvoice) return;
    const std::optional<qint32> vendor = keyOf(lstVendors);
    if (!vendor) return;
    const QString number = lstInvoices->currentText();
    if (GetInvoice(m_book, *vendor, number, 0) > 0) {
        clearWindow(false);
        m_loadedKey = gInvoiceRs.integer(QStringLiteral("InvoiceKey"));
        unpack();
        lstInvoices->setCurrentText(number);
    }
}

// The departments depend on the company and the memo on both, so they are renewed in that order; a
// company without departments leaves none chosen.
void Invoice::companyChosen()
{
    const std::optional<qint32> company = keyOf(lstCompanies);
    if (company && *company > 0) {
        GetDepartments(this, *company);
        lstDepartments->setCurrentRow(lstDepartments->rowCount() > 0 ? 0 : -1);
    }
    reloadMemo();
}

// The memo belongs to vendor, company, department, check group and batch together. The field is
// emptied first, so an incomplete choice or a missing memo shows blank; no check group, index -1,
// counts as group 0.
void Invoice::reloadMemo()
{
    txtMemo->clear();
    const std::optional<qint32> vendor = keyOf(lstVendors), company = keyOf(lstCompanies), department = keyOf(lstDepartments);
    if (!vendor || !company || !department) return;
    try {
        const MemoKey key = memoKey(*vendor, *company, *department, qint16(std::max(lstChkGrp->currentIndex(), 0)),
                                    loadedBatch(), m_book.templates);
        txtMemo->setText(readMemo(ledgerDb(), key).value_or(QString()));
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
}

// Copies the row in gInvoiceRs to the fields. Callers set m_loadedKey first, as readLines takes
// the key from there and not from the row. An AppError is reported here and the fields filled so
// far stay.
void Invoice::unpack()
{
    const Proc proc("Invoice_UnpackInvoice");
    try {
        const db::Recordset& rs = gInvoiceRs;
        dtVendors[0]->letText(Vb::dateText(rs.date(QStringLiteral("Date"))));
        dtVendors[1]->letText(Vb::dateText(rs.date(QStringLiteral("PayDueDate"))));
        dtVendors[2]->letText(Vb::dateText(rs.date(QStringLiteral("CheckDate"))));
        const char* amounts[] = {"Amount", "Allowance", "Discount", nullptr, "AmountToPay", "AmountPaid"};
        for (int i = 0; i < 6; ++i)
            if (amounts[i]) txtInvoice[size_t(i)]->letText(amountText(rs.currency(QString::fromLatin1(amounts[i]))));
        txtInvoice[3]->letText(QString::number(rs.integer(QStringLiteral("CheckNumber"))));
        lstCompanies->selectKey(qint64(rs.integer(QStringLiteral("Company"))));
        // The list has to hold this company's departments before the key can be found in it; a
        // department that is not there leaves none chosen.
        GetDepartments(this, qint32(rs.integer(QStringLiteral("Company"))));
        if (!lstDepartments->selectKey(qint64(rs.integer(QStringLiteral("Department"))))) lstDepartments->setCurrentRow(-1);
        const qint64 flag = rs.integer(QStringLiteral("PayFlag"));
        // A frequency out of range is pulled in, so 9 shows as 6, Yearly; a pay flag that is null
        // or outside 0 to 4 shows as no choice instead.
        if (m_book.templates) lstFrequency->setCurrentIndex(int(std::clamp<qint64>(flag, 0, 6)));
        else lstPayFlag->setCurrentIndex(rs.isNull(QStringLiteral("PayFlag")) || flag > 4 || flag < 0 ? -1 : int(flag));
        showComment();
        lstChkGrp->setCurrentIndex(int(std::clamp<qint64>(rs.integer(QStringLiteral("CheckGroup")), 0, 99)));
        txtMemo->setText(readMemo(ledgerDb(), memoKey(rs, m_book.templates)).value_or(QString()));
        readLines();
        if (m_book.templates) showLastPaid(rs.date(QStringLiteral("Date")).isValid());
    } catch (const AppError& e) {
        MessageHost::current().beep();
        LogError::ReportError(e, QString(), Msg::Critical, QStringLiteral("Invoice Edit"));
    }
}

// A single line is shown in the account and journal lists. Several cannot fit there, so the lists
// stay empty and Split is ticked; with no line all three stay clear.
void Invoice::readLines()
{
    chkSplit->setChecked(false);
    lstAccounts->setCurrentRow(-1);
    lstJournals->setCurrentRow(-1);
    if (!m_loadedKey) return;
    const std::vector<DistributionEntry::Line> lines = DistributionEntry::readLines(ledgerDb(), m_book, *m_loadedKey);
    if (lines.size() == 1) {
        lstAccounts->selectKey(qint64(lines[0].account));
        if (!lines[0].journal.trimmed().isEmpty()) lstJournals->setCurrentRow(lstJournals->findRow(lines[0].journal.trimmed(), 0));
    } else if (lines.size() > 1) {
        chkSplit->setChecked(true);
    }
}

// Leaves vendor, company, department, invoice date and due date alone, so the next entry can go on
// with them. It does nothing while gEditInvoice is on.
void Invoice::clearWindow(bool withNumber)
{
    if (gEditInvoice) return;
    if (withNumber) {
        lstInvoices->setCurrentIndex(-1);
        lstInvoices->setCurrentText(QString());
    }
    for (Tessary* t : txtInvoice) t->letText(QString());
    dtVendors[2]->letText(QString());
}

// Dates and amounts go out as the text in the fields, not converted here. A list without a choice
// gives no value, or -1 for the pay flag, frequency and check group.
InvoiceEntry::Form Invoice::form() const
{
    InvoiceEntry::Form f;
    f.vendor = keyOf(lstVendors);
    // An invoice whose vendor was deleted keeps its number, so the save can say so.
    if (!f.vendor && m_loadedKey && lstVendors->currentRow() < 0) f.vendor = m_loadedVendor;
    f.invoiceNumber = lstInvoices->currentText();
    f.date = dtVendors[0]->Text();
    f.dueDate = dtVendors[1]->Text();
    f.checkDate = dtVendors[2]->Text();
    f.amount = txtInvoice[0]->Text();
    f.allowance = txtInvoice[1]->Text();
    f.discount = txtInvoice[2]->Text();
    f.checkNumber = txtInvoice[3]->Text();
    f.amountToPay = txtInvoice[4]->Text();
    f.amountPaid = txtInvoice[5]->Text();
    f.company = keyOf(lstCompanies);
    f.department = keyOf(lstDepartments);
    f.payFlag = m_book.templates ? lstFrequency->currentIndex() : lstPayFlag->currentIndex();
    f.checkGroup = lstChkGrp->currentIndex();
    f.memo = txtMemo->text();
    f.account = keyOf(lstAccounts);
    if (lstJournals->currentRow() >= 0) f.journal = lstJournals->text(lstJournals->currentRow(), 0);
    return f;
}

// Keeps row positions, not keys, so they fit the next window only if its lists are filled in the
// same order. A date that cannot be read is kept as NoDate, which the constructor's greater-than
// tests pass over.
void Invoice::remember()
{
    gLastVendorIndex = lstVendors->currentRow();
    gLastCompanyIndex = lstCompanies->currentRow();
    gLastDepartmentIndex = lstDepartments->currentRow();
    const QDate date = Vb::IsDate(dtVendors[0]->Text()) ? Vb::parseDate(dtVendors[0]->Text()) : QDate();
    const QDate due = Vb::IsDate(dtVendors[1]->Text()) ? Vb::parseDate(dtVendors[1]->Text()) : QDate();
    gLastInvoiceDate = date.isValid() ? date : NoDate;
    gLastDueDate = due.isValid() ? due : NoDate;
}

// The callback runs the splits window on demand and gives no value when it is cancelled. Vendor
// text, number and date are copied into it, but it also uses this window, so the context must not
// outlive it.
InvoiceEntry::Context Invoice::context(const InvoiceEntry::Form& f)
{
    InvoiceEntry::Context ctx;
    ctx.book = m_book;
    ctx.loadedKey = m_loadedKey;
    ctx.splitsOpen = m_splitsOpen;
    ctx.showDistributions = [this, vendorText = lstVendors->currentText(), number = f.invoiceNumber, date = f.date](
                                const DistributionEntry::Invoice& inv,
                                const std::vector<DistributionEntry::Line>& lines) -> std::optional<std::vector<DistributionEntry::Line>> {
        InvoiceDistributions window(this, inv, lines, vendorText, number, date);
        if (window.exec() != QDialog::Accepted) return std::nullopt;
        return window.chosenLines();
    };
    return ctx;
}

// Stores the invoice through the same save as the SAVE button, but with splitsOpen on, and keeps
// the window open to show the result.
void Invoice::showSplits()
{
    const InvoiceEntry::Form f = form();
    if (!f.vendor || Vb::Trim(f.invoiceNumber).isEmpty()) {
        MessageHost::current().beep();
        LogError::ErrMsgBox(QStringLiteral("No Invoice has been entered."), Msg::OKOnly, Title);
        return;
    }
    // Set before context is called, which copies it into splitsOpen.
    m_splitsOpen = true;
    const bool entry = !loaded();
    const InvoiceEntry::Result r = InvoiceEntry::save(ledgerDb(), f, context(f));
    m_splitsOpen = false;
    if (r.status != InvoiceEntry::Result::Saved) return;
    if (entry) numberSaved(Vb::Trim(f.invoiceNumber));
    m_loadedKey = r.invoiceKey;
    // Vendor 0 and an empty number leave it to the key to pick the row. The invoice is read back
    // so the fields show what was stored; a template, or an invoice not found, only gets its lines
    // renewed.
    if (!m_book.templates && GetInvoice(m_book, 0, QString(), qint32(r.invoiceKey)) > 0) unpack();
    else readLines();
    emit invoiceSaved();
}

// Index 0 is NEW, 1 SAVE and 2 EXIT. All three can end in accept, so the dialog result does not
// tell them apart; EXIT is known by the -1 it leaves in gLastCompanyIndex.
void Invoice::Cmd_Click(int index)
{
    if (index == 1) {
        const InvoiceEntry::Form f = form();
        if (!f.vendor || Vb::Trim(f.invoiceNumber).isEmpty()) {
            MessageHost::current().beep();
            LogError::ErrMsgBox(QStringLiteral("No Invoice Number has been entered."), Msg::OKOnly, Title);
            return;
        }
        const bool entry = !loaded();
        const InvoiceEntry::Result r = InvoiceEntry::save(ledgerDb(), f, context(f));
        // A refused or failed save keeps the window and everything typed in it.
        if (r.status == InvoiceEntry::Result::Refused || r.status == InvoiceEntry::Result::Failed) return;
        if (r.status == InvoiceEntry::Result::Saved) {
            if (entry) numberSaved(Vb::Trim(f.invoiceNumber));
            m_loadedKey = r.invoiceKey;
        }
        // Keeps numberChosen and clearWindow idle while the window closes; runEntryLoop switches
        // the flag off before it opens the next one.
        gEditInvoice = true;
        remember();
        emit invoiceSaved();
    } else if (index == 0) {
        // Has to come first, because clearWindow returns at once while the flag is on.
        gEditInvoice = false;
        clearWindow(true);
        remember();
        m_loadedKey.reset();
    } else {
        gLastVendorIndex = gLastCompanyIndex = gLastDepartmentIndex = -1;
        gLastInvoiceDate = gLastDueDate = NoDate;
    }
    gInvoiceRs.close();
    accept();
}

// Opens windows one after the other: after NEW or SAVE the next starts from the remembered values.
// The loop ends once gLastCompanyIndex is -1 or a window was not accepted.
void Invoice::runEntryLoop(QWidget* parent, const InvoiceBook& book, const QString& tag)
{
    do {
        Invoice window(book, parent);
        window.setProperty("Tag", tag);
        // GetInvoices is looked up by name at run time, so renaming it in the parent still
        // compiles, but it would no longer be called after a save.
        if (parent && tag != QLatin1String("Report"))
            connect(&window, &Invoice::invoiceSaved, parent, [parent] { QMetaObject::invokeMethod(parent, "GetInvoices"); });
        window.exec();
        gEditInvoice = false;
        if (window.result() != QDialog::Accepted) break;     // closed by its frame: as EXIT
    } while (gLastCompanyIndex != -1);
}

// Returns false without opening a window when the key is not found; true says only that the window
// was shown, not that anything was saved.
bool Invoice::editInvoice(QWidget* parent, const InvoiceBook& book, qint64 key, const QString& tag)
{
    if (GetInvoice(book, 0, QString(), qint32(key)) <= 0) return false;
    gEditInvoice = true;
    runEntryLoop(parent, book, tag);
    return true;
}
