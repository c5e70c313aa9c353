/*
 * Builds the entry window for one vendor, fills it from a record and saves it back through
 * VendorMaster. The caller puts the record in gVendorDetailRs first; the constructor takes it into
 * m_record, and later steps use that member. Fields are found by their tag as object name, so the
 * tags in the constructor and in save must agree. A successful save emits saved, which the vendor
 * list uses to refill itself, and then closes the window.
 */
#include "payables/forms/VendorDetail.h"
#include "core/DorvGlobal.h"
#include "core/forms/Binder.h"
#include "core/forms/ListFill.h"
#include "core/forms/WindowRoom.h"
#include "ledger/forms/TaggedField.h"
#include "payables/InvoiceBook.h"
#include "payables/VendorMaster.h"
#include "payables/forms/VendorCategories.h"
#include "platform/ui/MultiColumnCombo.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

using TavrelGlobal::gVendorDetailRs;

// The global is read once, here. Another detail window may set it afresh while this one is open,
// so the rest of the class keeps to m_record.
VendorDetail::VendorDetail(QWidget* owner, Mode mode)
    : DetailWindow(owner, mode, QStringLiteral("VendorDetail"), VendorMaster::DetailTitle), m_record(gVendorDetailRs)
{
    resize(356, 415);   // 5340 by 6225 twips
    // Each entry gives the caption, the tag and the width in characters. A tag changed here must
    // be changed in save too, which asks for the same names.
    const struct { const char* caption; const char* tag; int width; } texts[] = {
        {"Vendor #:", "VendorNumber", 5}, {"Name:", "VendorName", 50}, {"Add'l Name:", "Name2", 50},
        {"Street:", "Street", 50},        {"City:", "City", 50},       {"State:", "State", 2},
        {"Zip:", "Zip", 10},              {"Telephone:", "Telephone", 20}, {"Federal ID:", "FederalID", 11},
        {"State ID:", "StateID", 11},
    };
    for (const auto& t : texts) {
        Tessary* f = taggedField(this, QString::fromLatin1(t.tag), t.width, Tessary::txtTEXT);
        // Room is measured for one character more than the width in the table: State, at 2, asks
        // for 3.
        f->setMinimumWidth(WindowRoom::textWidth(f, t.width + 1));   // a full name or street in view
        addRow(QString::fromLatin1(t.caption), f);
    }
    auto* comment = new QPlainTextEdit(this);
    comment->setObjectName(QStringLiteral("Comment"));
    comment->setProperty("Tag", QStringLiteral("Comment"));
    comment->setMaximumHeight(60);
    addRow(QStringLiteral("Comment:"), comment);
    auto* flags = new QHBoxLayout;
    for (const char* name : {"Corporation", "Payroll"}) {
        auto* box = new QCheckBox(QString::fromLatin1(name), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setProperty("Tag", QString::fromLatin1(name));
        flags->addWidget(box);
    }
    addRow(QString(), flags);
    for (const auto& [caption, tag] : {std::pair{"Current Purchases:", "CurrentPurchases"},
                                       std::pair{"Prior Year Purchases:", "PriorYearPurchases"}}) {
        Tessary* amount = taggedField(this, QString::fromLatin1(tag), 15, Tessary::txtNUMERIC);
        amount->letDecimals(2);
        amount->letJustify(Tessary::txtRight);
        addRow(QString::fromLatin1(caption), amount);
    }
    lstJournals = new MultiColumnCombo(this);
    lstJournals->setObjectName(QStringLiteral("lstJournals"));
    addRow(QStringLiteral("Default Journal:"), lstJournals);

    connect(addButton(QStringLiteral("SAVE"), Default), &QPushButton::clicked, this, &VendorDetail::save);
    connect(addButton(QStringLiteral("EXIT"), Cancel), &QPushButton::clicked, this, &QWidget::close);
    connect(addButton(QStringLiteral("Categories")), &QPushButton::clicked, this, [this] {
        // A vendor being added has no number yet to hang the lines on, and an empty record has
        // none to read, so the button does nothing in either case.
        if (adding() || m_record.eof()) return;
        auto* w = new VendorCategories(this, qint32(m_record.integer(QStringLiteral("VendorNumber"))));
        w->open(mapToGlobal(QPoint(0, 0)));
    });

    // The journals must be in the list before the stored one is looked up below.
    TavrelGlobal::GetJournals(this);
    if (!adding() && !m_record.eof()) {
        DorvGlobal::move_tbl_scr(m_record, this);
        const QString journal = DorvGlobal::noNulls(m_record.value(QStringLiteral("Journal"))).toLower();
        // Starts with no row chosen, so a stored journal that is not in the list shows as none
        // instead of as some other journal.
        lstJournals->setCurrentRow(-1);
        // Both sides are lowered before comparing, so a stored "ap" picks the row "AP". The loop
        // runs to the end, and if two rows match, the later one stays chosen.
        for (int r = 0; r < lstJournals->rowCount(); ++r)
            if (DorvGlobal::noNulls(lstJournals->text(r, 0)).toLower() == journal) lstJournals->setCurrentRow(r);
    } else {
        lstJournals->setCurrentRow(-1);
    }
    // The database keeps its own counter: the number is shown, never typed.
    field(QStringLiteral("VendorNumber"))->letEnabled(false);
    WindowRoom::keepSize(this);
}

// Gives null for an unknown tag. The callers here use the result at once, so they must pass a tag
// that the constructor created.
Tessary* VendorDetail::field(const QString& tag) const { return findChild<Tessary*>(tag); }

void VendorDetail::save()
{
    auto text = [this](const char* tag) { return field(QString::fromLatin1(tag))->Text(); };
    // The values are matched to VendorFields by position, so their order must follow that struct.
    VendorMaster::VendorFields typed{text("VendorName"), text("Name2"), text("Street"), text("City"), text("State"),
                                     text("Zip"), text("Telephone"), text("FederalID"), text("StateID"),
                                     findChild<QPlainTextEdit*>(QStringLiteral("Comment"))->toPlainText(),
                                     text("CurrentPurchases"), text("PriorYearPurchases")};
    // Stays without a value when no journal row is chosen, which saveVendor can tell apart from a
    // journal with empty text.
    std::optional<QString> journal;
    if (lstJournals->currentRow() >= 0) journal = lstJournals->text(lstJournals->currentRow(), 0);
    // The lambda lets saveVendor decide when the screen is copied into the record. On false
    // nothing is announced and the window stays open with what was typed.
    if (!VendorMaster::saveVendor(m_record, adding(), typed,
                                  [this](db::Recordset& r) { DorvGlobal::move_scr_tbl(r, this); }, journal))
        return;
    // Announced before closing, so the connected list has refilled by the time the window goes.
    emit saved();
    close();
}
