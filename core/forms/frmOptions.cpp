/*
 * Builds a three-tab options dialog and moves one ControlTable::OptionsState between the ledger
 * database and the widgets. The constructor only creates the controls; Form_Load reads the stored
 * state into them, chosen() reads them back, and cmdApply_Click hands the result to
 * ControlTable::apply. m_loaded is the shared baseline: Form_Load fills it, chosen() starts from a
 * copy of it, and a successful save replaces it. OK goes through the same save as Apply and closes
 * the dialog only when that succeeds.
 */
#include "core/forms/frmOptions.h"
#include "core/forms/WindowRoom.h"
#include "core/LedgerDb.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/forms/ListFill.h"
#include "platform/Db.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/MultiColumnList.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QRadioButton* radio(QWidget* parent, const QString& name, const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

// The entry field from its control library when the program registered it.
QLineEdit* entryField(QWidget* parent, const QString& name, int maxLength)
{
    // The factory's result may be null or a widget that is no QLineEdit. The cast gives null in
    // both cases, and deleting a null pointer does nothing, so one branch covers both and a stray
    // widget does not stay behind in the parent.
    QWidget* made = ControlFactory::create(QStringLiteral("Quillon.Tessary"), parent);
    auto* field = qobject_cast<QLineEdit*>(made);
    if (!field) {
        delete made;
        field = new QLineEdit(parent);
    }
    field->setObjectName(name);
    // Property names are case-sensitive. Qt's own property is "maxLength", so a plain QLineEdit
    // has no "MaxLength" and takes the second branch; only a control that declares the capitalised
    // name takes the first.
    if (field->metaObject()->indexOfProperty("MaxLength") >= 0) field->setProperty("MaxLength", maxLength);
    else field->setMaxLength(maxLength);
    return field;
}

// Reads the capitalised "Text" property where the control declares one and falls back to
// QLineEdit::text(). It must make the same choice as setFieldText, so that a value is read from
// where it was written.
QString fieldText(const QLineEdit* field)
{
    return field->metaObject()->indexOfProperty("Text") >= 0 ? field->property("Text").toString() : field->text();
}

void setFieldText(QLineEdit* field, const QString& text)
{
    if (field->metaObject()->indexOfProperty("Text") >= 0) field->setProperty("Text", text);
    else field->setText(text);
}

}  // namespace

frmOptions::frmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Posting
    auto* posting = new QWidget(SSTab1);
    auto* fraGL = new QGroupBox(QStringLiteral("G/L Cash Account Posting Method"), posting);
    fraGL->setObjectName(QStringLiteral("fraGL"));
    // The array index is the stored glMethod value: 0 is by invoice, 1 is by batch. Form_Load and
    // chosen() both rely on this order.
    optGL[0] = radio(fraGL, QStringLiteral("optGL_0"), QStringLiteral("By Invoice"));
    optGL[1] = radio(fraGL, QStringLiteral("optGL_1"), QStringLiteral("By Batch (One entry per Cmp/Dpt)"));
    auto* glLayout = new QVBoxLayout(fraGL);
    glLayout->addWidget(optGL[0]);
    glLayout->addWidget(optGL[1]);
    optGL[0]->setChecked(true);

    txtBatch = entryField(posting, QStringLiteral("txtBatch"), ControlTable::BatchDescWidth);
    lstAccounts = new MultiColumnList(posting);
    lstAccounts->setObjectName(QStringLiteral("lstAccounts"));
    lstAccounts->setProperty("Tag", TavrelGlobal::FPTag);
    lstAccounts->setColumns({QString(), QStringLiteral("Key")});
    lstAccounts->setMinimumHeight(110);
    lstAccounts->setMinimumWidth(lstAccounts->fontMetrics().averageCharWidth() * 52);   // a 50-character name
    lstJournals = new MultiColumnList(posting);
    lstJournals->setObjectName(QStringLiteral("lstJournals"));
    lstJournals->setProperty("Tag", TavrelGlobal::FPTag);
    lstJournals->setColumns({QString()});
    lstJournals->setMinimumHeight(80);
    chkMatch = new QCheckBox(QStringLiteral("Match Invoice Cmp/Dpt against allocation Cmp/Dpt ?"), posting);
    chkMatch->setObjectName(QStringLiteral("chkMatch"));

    auto* postingForm = new QFormLayout;
    postingForm->addRow(QStringLiteral("Batch Description:"), txtBatch);
    postingForm->addRow(QStringLiteral("Cash Account:"), lstAccounts);
    postingForm->addRow(QStringLiteral("Receivables Journal:"), lstJournals);
    auto* postingLayout = new QVBoxLayout(posting);
    postingLayout->addWidget(fraGL);
    postingLayout->addLayout(postingForm);
    postingLayout->addWidget(chkMatch);
    SSTab1->addTab(posting, QStringLiteral("Posting"));

    // Transaction edit list
    auto* editList = new QWidget(SSTab1);
    auto* sortGrid = new QGridLayout;
    for (int n = 0; n < ControlTable::SortRows; ++n) {
        auto* label = new QLabel(n == 0 ? QStringLiteral("First by:") : QStringLiteral("Then by:"), editList);
        auto* combo = new QComboBox(editList);
        combo->setObjectName(QStringLiteral("lstEdListSort_%1").arg(n));
        combo->addItems(ControlTable::SortChoices);
        // Adding items to an empty combo box selects the first one. Resetting to -1 leaves the row
        // without a sort field, which chosen() passes on as choice -1.
        combo->setCurrentIndex(-1);
        lstEdListSort[size_t(n)] = combo;
        // Row n owns the buttons 2n (ascending) and 2n + 1 (descending): row 1 has optEdListSort_2
        // and optEdListSort_3.
        auto* asc = radio(editList, QStringLiteral("optEdListSort_%1").arg(2 * n), QStringLiteral("Asc"));
        auto* des = radio(editList, QStringLiteral("optEdListSort_%1").arg(2 * n + 1), QStringLiteral("Des"));
        // Radio buttons with the same parent exclude one another, and all these rows share
        // editList. A group for each row keeps its pair independent; without it, picking a
        // direction in one row would clear the other rows.
        auto* group = new QButtonGroup(editList);
        group->addButton(asc);
        group->addButton(des);
        asc->setChecked(true);
        optEdListSort[size_t(2 * n)] = asc;
        optEdListSort[size_t(2 * n + 1)] = des;
        sortGrid->addWidget(label, n, 0);
        sortGrid->addWidget(combo, n, 1);
        sortGrid->addWidget(asc, n, 2);
        sortGrid->addWidget(des, n, 3);
    }
    auto* editLayout = new QVBoxLayout(editList);
    editLayout->addWidget(new QLabel(QStringLiteral("Sort Report by the following:"), editList));
    editLayout->addLayout(sortGrid);
    editLayout->addStretch();
    SSTab1->addTab(editList, QStringLiteral("Transaction Edit List"));

    // Batch invoices: the two frames are never shown; their values are carried through.
    auto* batch = new QWidget(SSTab1);
    chkBatchOn = new QCheckBox(QStringLiteral("Use Batch Invoices"), batch);
    chkBatchOn->setObjectName(QStringLiteral("chkBatchOn"));
    fraStaging = new QGroupBox(QStringLiteral(" Staging Option "), batch);
    fraStaging->setObjectName(QStringLiteral("fraStaging"));
    optStaging[0] = radio(fraStaging, QStringLiteral("optStaging_0"), QStringLiteral("Stage Invoices"));
    optStaging[1] = radio(fraStaging, QStringLiteral("optStaging_1"), QStringLiteral("Don't Stage Invoices"));
    auto* stagingLayout = new QVBoxLayout(fraStaging);
    for (QRadioButton* r : optStaging) stagingLayout->addWidget(r);
    fraInvoice = new QGroupBox(QStringLiteral(" Invoice Number Options "), batch);
    fraInvoice->setObjectName(QStringLiteral("fraInvoice"));
    const QStringList invoiceCaptions = {
        QStringLiteral("Date + Automatic Sequence Number (if required)"),
        QStringLiteral("Description + Date + Auto Sequence Number (if required)"),
        QStringLiteral("Description + Automatic Sequence Number (if required)"),
        QStringLiteral("Manual Entry at Selection Time"),
        QStringLiteral("Manual Entry - Automatic Date Insertion"),
        QStringLiteral("Automatic Department with Manual Date Insertion"),
    };
    auto* invoiceLayout = new QVBoxLayout(fraInvoice);
    for (int i = 0; i < 6; ++i) {
        // The index is also the stored number: Form_Load uses recurInvoice to pick the button, so
        // reordering the captions would change what saved values mean.
        optInvoice[size_t(i)] = radio(fraInvoice, QStringLiteral("optInvoice_%1").arg(i), invoiceCaptions[i]);
        invoiceLayout->addWidget(optInvoice[size_t(i)]);
    }
    fraStaging->hide();
    fraInvoice->hide();
    auto* batchLayout = new QVBoxLayout(batch);
    batchLayout->addWidget(chkBatchOn);
    batchLayout->addWidget(fraStaging);
    batchLayout->addWidget(fraInvoice);
    batchLayout->addStretch();
    SSTab1->addTab(batch, QStringLiteral("Batch Invoices"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    WindowRoom::fitWhenShown(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    // Apply leaves the dialog open whether or not the save worked, so the result is dropped here;
    // cmdOK_Click is the caller that needs it.
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    // clicked is emitted for user action but not for setChecked(), which is why Form_Load calls
    // setBatchFramesEnabled itself.
    connect(chkBatchOn, &QCheckBox::clicked, this, &frmOptions::chkBatchOn_Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmOptions::SSTab1_Click);
    setFixedSize(560, 460);
}

// Fills the controls from the database and returns false, after reporting, when an AppError is
// thrown on the way. Controls set before the error keep their new values.
bool frmOptions::Form_Load()
{
    // Declared ahead of the try block so that it is still alive when the handler asks for
    // LogError::currentProc().
    const Proc proc("frmOptions_Form_Load");
    using namespace TavrelGlobal;
    try {
        m_loaded = ControlTable::load(ledgerDb());
        const ControlTable::OptionsState& s = m_loaded;
        for (int n = 0; n < ControlTable::SortRows; ++n) {
            const ControlTable::SortRow& row = s.sort[size_t(n)];
            lstEdListSort[size_t(n)]->setCurrentIndex(row.choice);
            // With n = 1 and a descending row this checks button 2 * 1 + 1 = 3. A row without a
            // sort field leaves its direction buttons as they are.
            if (row.choice >= 0) optEdListSort[size_t(2 * n + (row.ascending ? 0 : 1))]->setChecked(true);
        }
        optGL[size_t(s.glMethod)]->setChecked(true);
        setFieldText(txtBatch, s.batchDesc);
        chkBatchOn->setChecked(s.batchOn);
        setBatchFramesEnabled(s.batchOn);
        // A null value also converts to 0, which would pass the range test and check the first
        // button, so null is tested separately. A number outside the range, such as 2 here, leaves
        // the selection alone.
        const int staging = s.recurStaging.toInt();
        if (!s.recurStaging.isNull() && staging >= 0 && staging < 2) optStaging[size_t(staging)]->setChecked(true);
        const int invoice = s.recurInvoice.toInt();
        if (!s.recurInvoice.isNull() && invoice >= 0 && invoice < 6) optInvoice[size_t(invoice)]->setChecked(true);

        // The accounts have to be in the list before the saved one can be searched for; the
        // journals below follow the same order.
        getAccounts(lstAccounts, 0, CashCategory);
        if (s.cashAccount > 0 && lstAccounts->rowCount() > 0)
            SearchList(lstAccounts, QString::number(s.cashAccount), 1, 1);
        GetJournals(this);
        if (!s.arJournal.trimmed().isEmpty()) SearchList(lstJournals, s.arJournal.trimmed(), 0, 0);
        chkMatch->setChecked(s.cmpDptMatch);
    } catch (const AppError& e) {
        LogError::ReportError(e, QStringLiteral("Error while reading Control table: "), Msg::Critical,
                              LogError::currentProc());
        return false;
    }
    return true;
}

// Starts from m_loaded so that fields without a read-back below, such as recurStaging and
// recurInvoice, keep their loaded values instead of falling back to defaults.
ControlTable::OptionsState frmOptions::chosen() const
{
    ControlTable::OptionsState s = m_loaded;
    for (int n = 0; n < ControlTable::SortRows; ++n) {
        s.sort[size_t(n)].choice = lstEdListSort[size_t(n)]->currentIndex();
        s.sort[size_t(n)].ascending = optEdListSort[size_t(2 * n)]->isChecked();
    }
    s.glMethod = optGL[0]->isChecked() ? 0 : 1;
    s.batchDesc = fieldText(txtBatch);
    const QVariant cash = lstAccounts->currentKey();
    // No selected account becomes -1, which Form_Load treats as nothing to look up because it
    // searches only for numbers above 0.
    s.cashAccount = cash.isNull() ? -1 : cash.toLongLong();
    const int journal = lstJournals->currentRow();
    s.arJournal = journal < 0 ? QString() : lstJournals->text(journal, 0);
    s.cmpDptMatch = chkMatch->isChecked();
    s.batchOn = chkBatchOn->isChecked();
    return s;
}

// Returns true only when the state was saved. Without an open database it tells the user and
// returns false before ledgerDb() is touched.
bool frmOptions::cmdApply_Click()
{
    const Proc proc("frmOptions_cmdApply_Click");
    if (!TavrelGlobal::hasLedgerDb()) {
        LogError::ErrMsgBox(QStringLiteral("No database is open: the options were not saved."), Msg::Exclamation,
                            QStringLiteral("Options"));
        return false;
    }
    // On failure m_loaded keeps the previous baseline. The last argument tells apply whether the
    // batch tab was ever opened.
    if (!ControlTable::apply(TavrelGlobal::ledgerDb(), chosen(), m_batchPageVisited)) return false;
    m_loaded = chosen();
    return true;
}

void frmOptions::cmdOK_Click()
{
    // A failed save keeps the dialog open, so the choices are not lost.
    if (cmdApply_Click()) accept();
}

// Closes without saving, but does not undo what an earlier Apply has already stored.
void frmOptions::cmdCancel_Click() { reject(); }

void frmOptions::chkBatchOn_Click() { setBatchFramesEnabled(chkBatchOn->isChecked()); }

void frmOptions::SSTab1_Click(int page)
{
    // Page 2 is the batch tab, counted from 0 in the order of the addTab calls, so a tab inserted
    // before it would need a new number here. The flag is not cleared again on leaving the tab.
    if (page == 2) m_batchPageVisited = true;
}

// Changes only whether the buttons can be used; the checked ones stay checked, so switching batch
// invoices off and on again loses no selection.
void frmOptions::setBatchFramesEnabled(bool on)
{
    fraStaging->setEnabled(on);
    fraInvoice->setEnabled(on);
    for (QRadioButton* r : optStaging) r->setEnabled(on);
    for (QRadioButton* r : optInvoice) r->setEnabled(on);
}
