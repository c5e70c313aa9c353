/*
 * Splits one invoice's amount over company, department, account and journal lines in a grid and
 * keeps the chosen split for the opener. The constructor fills a locked header and the grid, and
 * from then on the grid's signals drive the department lists, the running total and the amount
 * still to be allotted. That rest lives in m_remainder, which is set on loading, worked out again
 * between amount cells and emptied once it is offered. SAVE passes a snapshot of the grid to
 * chooseLines together with the m_cmpDptMatch setting read on loading, and the window closes as
 * accepted only when lines were chosen.
 */
#include "payables/forms/InvoiceDistributions.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "core/LedgerDb.h"
#include "core/ListLoaders.h"
#include "core/LogError.h"
#include "platform/MessageHost.h"
#include "platform/VbRuntime.h"
#include "platform/ui/ListSearch.h"
#include "core/forms/WindowRoom.h"
#include "payables/forms/GridLists.h"
#include "platform/ui/SpreadGrid.h"
#include "textentry/Tessary.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DistributionEntry;

namespace {

constexpr int Page = 20;   // empty rows offered beyond the stored lines

// The width of 11 matches the maximum length given to txtAmount.
QString amountText(Currency c) { return MoneyText::padded(c, MoneyText::Digits8, 11); }

}  // namespace

using GridLists::departments;
using GridLists::items;

InvoiceDistributions::InvoiceDistributions(QWidget* parent, const Invoice& invoice, const std::vector<Line>& lines,
                                           const QString& vendorText, const QString& invoiceNumber,
                                           const QString& invoiceDate)
    : QDialog(parent), m_invoice(invoice)
{
    setObjectName(QStringLiteral("InvoiceDistributions"));
    setWindowTitle(Title);
    resize(760, 380);
    // The header: the invoice as the "Invoice" window has it, not editable here.
    auto* header = new QHBoxLayout;
    // Builds one locked header field. Style, length and decimals are set before the text, and text
    // fields get twice the stretch of date and amount fields.
    auto field = [this, header](const char* name, const QString& caption, Tessary::txtSTYLE style, int width,
                                const QString& text) {
        auto* f = new Tessary(this);
        f->setObjectName(QString::fromLatin1(name));
        f->letSTYLE(style);
        f->letMaxLength(width);
        if (style == Tessary::txtNUMERIC) {
            f->letDecimals(2);
            f->letJustify(Tessary::txtRight);
        }
        f->letText(text);
        f->letEnabled(false);
        f->setMinimumWidth(WindowRoom::textWidth(f, text + QStringLiteral("00")));   // shown whole
        if (!caption.isEmpty()) header->addWidget(new QLabel(caption, this));
        header->addWidget(f, style == Tessary::txtTEXT ? 2 : 1);
        return f;
    };
    txtVendor = field("txtVendor", QString(), Tessary::txtTEXT, 50, vendorText.trimmed());
    txtInvoiceNumber = field("txtInvoiceNumber", QStringLiteral("Invoice Number:"), Tessary::txtTEXT, 32, invoiceNumber.left(32));
    txtDate = field("txtDate", QStringLiteral("Date:"), Tessary::txtDATE, 10, invoiceDate);
    txtAmount = field("txtAmount", QStringLiteral("Amount:"), Tessary::txtNUMERIC, 11, amountText(invoice.amount));
    QList<SpreadGrid::ListItem> companies;
    // The key is part of the label, so companies with the same name can be told apart: "North "
    // with key 3 shows as "North (3)".
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::companyRows(true))
        companies.append({r.text.trimmed() + QStringLiteral(" (") + r.key.toString() + QLatin1Char(')'), r.key});
    // The company list is shared by the whole grid, whereas the department list is set row by row
    // in companyChosen.
    grdDist = GridLists::lineGrid(this, QStringLiteral("grdDist"), Page, companies);
    GridLists::growOnEntry(grdDist, Page);
    txtTotal = new Tessary(this);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    txtTotal->letEnabled(false);
    txtTotal->letJustify(Tessary::txtRight);

    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"SAVE", "DELETE", "EXIT"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        // Push buttons in a dialog are auto-default, so the focused one would take Enter. With
        // that off, SAVE stays the default.
        b->setAutoDefault(false);
        if (i == 0) b->setDefault(true);
        connect(b, &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("TOTAL:"), this));
    buttons->addWidget(txtTotal);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(grdDist, 1);
    layout->addLayout(buttons);

    connect(grdDist, &SpreadGrid::comboSelected, this, [this](int row, int col, int) {
        if (col == CompanyCol) companyChosen(row);
    });
    connect(grdDist, &SpreadGrid::cellChanged, this, [this](int, int col) {
        if (col == AmountCol) recomputeTotal();
    });
    connect(grdDist, &SpreadGrid::focusLeft, this, &InvoiceDistributions::recomputeTotal);
    // Only a move from one amount cell to another works out the rest again; other moves keep the
    // earlier figure. With an invoice of 100.00 and lines of 60.00, entering an empty amount cell
    // puts 40.00 there. If the lines exceed the invoice, the rest offered is negative.
    connect(grdDist, &SpreadGrid::leaveCell, this, [this](int, int col, int newRow, int newCol) {
        if (col == AmountCol && newCol == AmountCol) {
            try {
                m_remainder = m_invoice.amount - shownTotal(rows());
            } catch (const AppError&) {
                m_remainder = Currency();     // recomputeTotal below says why
            }
        }
        // The rest of the amount is offered once, into an empty amount cell.
        if (newCol == AmountCol && newRow > 0 && !m_remainder.isZero() && grdDist->currency(newRow, AmountCol).isZero()) {
            grdDist->setValue(newRow, AmountCol, QVariant::fromValue(m_remainder));
            // Cleared after the offer, so that the same rest is not put into a second empty cell.
            m_remainder = Currency();
        }
        recomputeTotal();
    });

    const Proc proc("InvoiceDistributions_Form_Load");
    // A failed load is reported here and goes no further, so the window is still constructed.
    try {
        db::Database& d = TavrelGlobal::ledgerDb();
        // The row count, total and rest below all come from what openingLines returns, not from
        // the lines passed in.
        const std::vector<Line> shown = openingLines(invoice.amount, lines);
        grdDist->setMaxRows(GridLists::rowsFor(shown.size(), Page));
        int row = 0;
        for (const Line& l : shown) {
            ++row;
            GridLists::showLine(grdDist, row, l.company, l.department, l.account, l.amount, l.journal);
        }
        const Currency shownSum = total(shown);
        txtTotal->letText(amountText(shownSum));
        // With an invoice of 100.00 and 75.00 shown, 25.00 waits for the first empty amount cell
        // entered.
        m_remainder = invoice.amount - shownSum;
        m_cmpDptMatch = cmpDptMatch(d);
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, Title);
    }
    const QMargins m = layout->contentsMargins();
    // The width set earlier is a minimum: the window widens to fit the grid and its margins but
    // does not shrink.
    resize(std::max(width(), GridLists::lineGridWidth(grdDist) + m.left() + m.right()), height());
    WindowRoom::keepSize(this);
}

InvoiceDistributions::~InvoiceDistributions()
{
    // Closing while shown moves the focus out of the grid: its signal must not reach a window
    // that is already partly gone.
    disconnect(grdDist, nullptr, this, nullptr);
}

// Gives the row the departments of its company and selects the first, if there is one. A row
// without a company key is left as it is.
void InvoiceDistributions::companyChosen(int row)
{
    const QVariant company = grdDist->key(row, CompanyCol);
    if (company.isNull()) return;
    grdDist->setDropDownCell(row, DepartmentCol, departments(qint32(company.toLongLong())));
    if (!grdDist->listItems(row, DepartmentCol).isEmpty()) grdDist->setListIndex(row, DepartmentCol, 0);
}

// Takes a snapshot of the whole grid, blank rows included. Grid rows count from 1, so element 0 is
// row 1.
std::vector<Row> InvoiceDistributions::rows() const
{
    std::vector<Row> out;
    for (int r = 1; r <= grdDist->maxRows(); ++r)
        out.push_back({grdDist->text(r, CompanyCol), grdDist->key(r, CompanyCol), grdDist->text(r, DepartmentCol),
                       grdDist->key(r, DepartmentCol), grdDist->key(r, AccountCol), grdDist->value(r, AmountCol),
                       grdDist->text(r, JournalCol)});
    return out;
}

// Shows the sum of the grid's amounts. A sum too large to hold blanks the total and is reported
// here, so callers need not catch it. The rest still to be offered is not touched.
void InvoiceDistributions::recomputeTotal()
{
    try {
        txtTotal->letText(amountText(shownTotal(rows())));
    } catch (const AppError& error) {
        txtTotal->letText(QString());
        LogError::ReportError(error, QStringLiteral("The lines add up to more than the largest amount allowed. "),
                              Msg::OKOnly, Title);
    }
}

// The index follows the order of the button captions: 0 SAVE, 1 DELETE, 2 EXIT. EXIT rejects the
// dialog without choosing lines.
void InvoiceDistributions::Cmd_Click(int index)
{
    if (index == 2) {
        reject();
        return;
    }
    if (index == 1) {
        const int row = grdDist->activeRow();
        if (row <= 0) {
            LogError::ErrMsgBox(QStringLiteral("You must select a distribution line to delete."), Msg::OKOnly, Title);
        } else if (LogError::ErrMsgBox(QStringLiteral("Delete this distribution?"), Msg::YesNo, Title) == Msg::Yes) {
            // Empties the cells but keeps the row, so the lines below do not move up.
            grdDist->clearRange(row, CompanyCol, row, JournalCol);
        }
        recomputeTotal();
        return;
    }
    recomputeTotal();
    // With any other result the window stays open and the entries remain in the grid.
    if (chooseLines(TavrelGlobal::ledgerDb(), m_invoice, rows(), m_cmpDptMatch, m_chosen) == Result::Chosen) accept();
}
