// The "Invoice Batch List" window: adding, ticking and processing batches, the 7-day question,
// the numbering option stored from the grid, and the "must select" messages.
#include "RecurringFixture.h"
#include "payables/forms/InvoiceNumber.h"
#include "payables/forms/InvoicesBatch.h"
#include "textentry/Tessary.h"
#include "platform/ui/DatePicker.h"
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>

using namespace TavrelGlobal;

namespace {

class BatchWindow : public RecurringTest {};

TEST_F(BatchWindow, AddTickAndProcessWithTheSevenDayQuestion)
{
    InvoicesBatch w;
    // With no batch in the list, processing (3) and editing (4) each answer with a message and ask
    // nothing.
    w.Cmd_Click(3);
    w.Cmd_Click(4);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("You must select at least one batch for processing."),
                                         QStringLiteral("You must select a batch to edit.")}));

    // The answer is queued before the click because the name is asked for while Cmd_Click(1) runs.
    messages.answerInput(QStringLiteral("Utilities"));
    w.Cmd_Click(1);
    ASSERT_EQ(w.lstBatch->rowCount(), 1);
    // The grid keeps the batch key as user data of the key column; the templates need it to belong
    // to this batch.
    const qint32 key = w.lstBatch->item(0, InvoicesBatch::ColKey)->data(Qt::UserRole).toInt();
    addTemplate(key, {acme, QStringLiteral("Water")});
    addTemplate(key, {bolt, QStringLiteral("Power")});
    // Choosing an entry stores it at once: the next line finds 2 in BatchControl without any save
    // step.
    w.optionBox(0)->setCurrentIndex(2);
    EXPECT_EQ(count(QStringLiteral("SELECT InvoiceOption FROM BatchControl")), 2);

    // A click on the tick box cell flips it, once.
    w.show();
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // table itself.
    const QRect cell = w.lstBatch->visualItemRect(w.lstBatch->item(0, InvoicesBatch::ColSelect));
    // One click lands near the left edge and the next in the middle of the cell. A click handled
    // twice would flip the tick and flip it back, and the checks after both clicks would catch
    // that.
    QTest::mouseClick(w.lstBatch->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, cell.center().y()));
    EXPECT_TRUE(w.ticked(0));
    QTest::mouseClick(w.lstBatch->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w.ticked(0));

    // The date set here must become the date of both invoices, which is checked after the second
    // run.
    w.chkDate[0]->click();
    w.txtDate[0]->setDate(QDate(2026, 3, 1));
    w.setTicked(0, true);
    messages.shown.clear();
    // Answers are used up in the order they are queued, so the Yes meets the first question and
    // the No the second.
    messages.answer(Msg::Yes);   // Process the selected batches?
    messages.answer(Msg::No);    // added a moment ago: processed within 7 days
    w.Cmd_Click(3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 0);
    EXPECT_FALSE(w.ticked(0)) << "a No leaves the row unticked";

    // The refused run cleared the tick, so the row has to be ticked again before the next attempt.
    w.setTicked(0, true);
    messages.shown.clear();
    messages.answer(Msg::Yes);
    messages.answer(Msg::Yes);
    w.Cmd_Click(3);
    // The invoices take their numbers from the templates' text and come in the order the templates
    // were added.
    EXPECT_EQ(invoiceNumbers(), (QStringList{QStringLiteral("Water"), QStringLiteral("Power")}));
    EXPECT_EQ(testsupport::joinedColumn(ledger(), QStringLiteral("SELECT \"Date\" FROM Invoices ORDER BY InvoiceKey")),
              QStringLiteral("2026-03-01,2026-03-01"));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("2 Invoices processed in batch: Utilities"));

    // REMOVE BATCH takes every ticked batch.
    w.setTicked(0, true);
    messages.answer(Msg::Yes);
    w.Cmd_Click(2);
    EXPECT_EQ(w.lstBatch->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM InvoicesBatch")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Invoices")), 2) << "the invoices made stay";
}

TEST_F(BatchWindow, ThePromptTakesItsEntriesInFormattedFields)
{
    // Stands in for a batch run: the prompt gets its starting values from the request and hands
    // the edited ones back in reply().
    BatchRun::PromptRequest r;
    r.entryType = 4;
    r.prePaid = true;
    r.checkText = QStringLiteral("501");
    r.invoiceDate = QDate(2026, 3, 1);
    InvoiceNumber prompt(r);
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter Invoice Number - Manual Entry + Date"));
    auto* manual = qobject_cast<Tessary*>(prompt.findChild<QWidget*>(QStringLiteral("txtManual")));
    auto* check = qobject_cast<Tessary*>(prompt.findChild<QWidget*>(QStringLiteral("txtCheck")));
    // qobject_cast yields null for a missing widget or one of another class; stopping here keeps
    // the lines below from using a null pointer.
    ASSERT_TRUE(manual && check);
    EXPECT_EQ(check->STYLE(), Tessary::txtNUMERIC);
    EXPECT_EQ(check->MaxLength(), 6);
    EXPECT_EQ(check->Text(), QStringLiteral("501"));
    // Shown before setFocus, as a widget in a hidden window cannot take the keyboard focus.
    prompt.show();
    manual->setFocus();
    QTest::keyClicks(manual, QStringLiteral("INV-"));
    // This field is set by code while the other is typed into, so both ways of entry are covered.
    // The reply must carry 502 and not the 501 it started with.
    check->letText(QStringLiteral("502"));
    prompt.Cmd_Click(0);
    const BatchRun::PromptReply reply = prompt.reply();
    EXPECT_EQ(reply.answer, BatchRun::PromptReply::Accept);
    EXPECT_EQ(reply.manual, QStringLiteral("INV-"));
    EXPECT_EQ(reply.checkText, QStringLiteral("502"));
    // The date was not touched and must come back as it was given.
    EXPECT_EQ(reply.invoiceDate, QDate(2026, 3, 1));
}

}  // namespace
