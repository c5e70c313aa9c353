/*
 * Checks how move_scr_tbl writes tagged controls into a record and how move_tbl_scr shows a record
 * in them. Form supplies a control for each column except Key, and the Binder fixture creates the
 * database with the table Bound. save() adds a row from a form and stored() reopens the table at
 * its last row, so a test can compare what was entered with what was kept. A ScriptedMessageHost
 * takes the place of message boxes, so a refusal can be read from host.shown. Tests that work on a
 * record themselves call addNew() or edit() before move_scr_tbl.
 */
#include "core/forms/Binder.h"
#include "platform/Db.h"
#include "platform/MessageHost.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MultiColumnList.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using DorvGlobal::move_scr_tbl;
using DorvGlobal::move_tbl_scr;

namespace {

// One field of each kind the binder tells apart.
const char* const kSchema =
    "CREATE TABLE \"Bound\" ("
    " \"Key\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    " \"Name\" TEXT(20) COLLATE NOCASE CHECK(length(\"Name\") <= 20),"
    " \"Count\" LONG,"
    " \"Amount\" CURRENCY,"
    " \"Due\" DATETIME,"
    " \"Active\" YESNO DEFAULT 0,"
    " \"Chosen\" YESNO DEFAULT 0,"
    " \"Notes\" LONGTEXT,"
    " \"Company\" LONG,"
    " \"Department\" LONG);";

// A data-entry form: every control tagged with its field.
struct Form {
    // Declared first because the controls below are created as its children; it is destroyed last
    // and deletes them, after group has gone.
    QWidget widget;
    QLineEdit* name = field<QLineEdit>("Name");
    QLineEdit* count = field<QLineEdit>("Count");
    QLineEdit* amount = field<QLineEdit>("Amount");
    QLineEdit* due = field<QLineEdit>("Due");
    QCheckBox* active = field<QCheckBox>("Active");
    QRadioButton* chosen = field<QRadioButton>("Chosen");
    QRadioButton* other = new QRadioButton(&widget);          // same group, bound to nothing
    QTextEdit* notes = field<QTextEdit>("Notes");
    MultiColumnList* company = field<MultiColumnList>("Company");
    QComboBox* department = field<QComboBox>("Department");
    QLineEdit* untagged = new QLineEdit(&widget);
    QButtonGroup group;

    Form()
    {
        // These lengths matter to the binder as well as to typing: the tests expect text to be
        // filled and amounts to be padded up to them.
        name->setMaxLength(20);
        amount->setMaxLength(10);
        due->setMaxLength(10);
        group.addButton(chosen);
        group.addButton(other);
        // chosen has to start off, and in an exclusive group that is done by switching another
        // button on.
        other->setChecked(true);
        company->setProperty("Tag", QStringLiteral("Company"));
        // The last argument is the value stored for the row, not its position: row 1 stands for 3.
        company->addRow({QStringLiteral("Acme"), QStringLiteral("12")}, 12);
        company->addRow({QStringLiteral("Birch"), QStringLiteral("3")}, 3);
        // The item data is the value that gets stored, so index 1 writes 12.
        department->addItem(QStringLiteral("0005 Admin"), qint64(5));
        department->addItem(QStringLiteral("0012 Maintenance"), qint64(12));
        // Adding the first item selects it, so the box is set back to no choice.
        department->setCurrentIndex(-1);
    }
    template <class W>
    W* field(const char* tag)
    {
        auto* w = new W(&widget);
        // The binder matches a control to a field by this property; untagged, which has none, is
        // left out in both directions.
        w->setProperty("Tag", QString::fromLatin1(tag));
        return w;
    }
};

class Binder : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = db::Database::create(boundDb.target(), QString::fromLatin1(kSchema));
    }
    // Adds a row from the form; returns whether every control was taken.
    bool save(Form& form)
    {
        db::Recordset rs = database->openRecordset(QStringLiteral("Bound"));
        rs.addNew();
        // A refused control does not stop the save: the row is written with what was taken, and
        // the caller has to test the result.
        const bool ok = move_scr_tbl(rs, &form.widget);
        rs.update();
        return ok;
    }
    db::Recordset stored()
    {
        db::Recordset rs = database->openRecordset(QStringLiteral("Bound"));
        // The tests add their rows at the end, so the last one is the newest.
        rs.moveLast();
        return rs;
    }

    // Members are destroyed in reverse order, so the order here matters: installed refers to host
    // and must go before it, and the database goes before the test file and its folder.
    testsupport::TempFolder folder;
    testsupport::TestDatabase boundDb{folder, QStringLiteral("bound.mdb")};
    std::shared_ptr<db::Database> database;
    ScriptedMessageHost host;
    ScopedMessageHost installed{host};
};

TEST_F(Binder, EveryFieldTypeRoundTrips)
{
    Form entry;
    entry.name->setText(QStringLiteral("Smith"));
    // The leading number is taken and the rest dropped, so 42 is expected below.
    entry.count->setText(QStringLiteral("42 units"));
    entry.amount->setText(QStringLiteral("1234.5"));
    entry.due->setText(QStringLiteral("12/31/2026"));
    entry.active->setChecked(true);
    entry.chosen->setChecked(true);
    entry.notes->setPlainText(QStringLiteral("first line\nsecond line"));
    entry.company->setCurrentRow(1);
    entry.department->setCurrentIndex(1);
    entry.untagged->setText(QStringLiteral("ignored"));
    ASSERT_TRUE(save(entry));
    EXPECT_TRUE(host.shown.empty());

    db::Recordset rs = stored();
    EXPECT_EQ(rs.text(QStringLiteral("Name")), QStringLiteral("Smith").leftJustified(20));   // filled to the field's width
    EXPECT_EQ(rs.integer(QStringLiteral("Count")), 42);
    EXPECT_EQ(rs.currency(QStringLiteral("Amount")), Currency::parse(u"1234.5"));
    EXPECT_EQ(rs.date(QStringLiteral("Due")), QDate(2026, 12, 31));
    EXPECT_TRUE(rs.boolean(QStringLiteral("Active")));
    EXPECT_TRUE(rs.boolean(QStringLiteral("Chosen")));        // a chosen option button is true
    EXPECT_EQ(rs.text(QStringLiteral("Notes")), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(rs.integer(QStringLiteral("Company")), 3);
    EXPECT_EQ(rs.integer(QStringLiteral("Department")), 12);

    Form shown;
    move_tbl_scr(rs, &shown.widget);
    // The spaces that filled the field are gone again on the way back to the screen.
    EXPECT_EQ(shown.name->text(), QStringLiteral("Smith"));
    EXPECT_EQ(shown.count->text(), QStringLiteral("42"));
    // 1234.50 has 7 characters and the control's maximum is 10, so three spaces come first.
    EXPECT_EQ(shown.amount->text(), QStringLiteral("   1234.50"));
    EXPECT_EQ(shown.due->text(), QStringLiteral("12/31/2026"));
    EXPECT_TRUE(shown.active->isChecked());
    EXPECT_TRUE(shown.chosen->isChecked());
    EXPECT_EQ(shown.notes->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(shown.company->currentRow(), 1);
    EXPECT_EQ(shown.department->currentIndex(), 1);
    EXPECT_EQ(shown.untagged->text(), QString());

    // Saved again unchanged, the second row equals the first.
    ASSERT_TRUE(save(shown));
    db::Recordset again = stored();
    // Fill, padding and date format must survive a second trip, so the stored values are compared
    // field by field.
    for (const char* f : {"Name", "Count", "Amount", "Due", "Active", "Chosen", "Notes", "Company", "Department"})
        EXPECT_EQ(again.value(QString::fromLatin1(f)), rs.value(QString::fromLatin1(f))) << f;
}

TEST_F(Binder, FalseAndEmptyValuesClearWhatTheFormShowed)
{
    Form blank;
    blank.active->setChecked(false);
    blank.other->setChecked(true);
    ASSERT_TRUE(save(blank));
    // Set directly, so the test does not depend on what blank controls store in these three
    // fields.
    database->execute(QStringLiteral("UPDATE Bound SET Count = NULL, Amount = NULL, Name = NULL"));

    Form shown;
    // These controls start with contents of their own, so a blank found below proves that the
    // binder cleared them.
    shown.name->setText(QStringLiteral("previous"));
    shown.amount->setText(QStringLiteral("99.00"));
    shown.count->setText(QStringLiteral("7"));
    shown.due->setText(QStringLiteral("01/01/2020"));
    shown.active->setChecked(true);
    shown.chosen->setChecked(true);
    shown.company->setCurrentRow(0);
    shown.department->setCurrentIndex(0);
    db::Recordset rs = stored();
    move_tbl_scr(rs, &shown.widget);
    EXPECT_EQ(shown.name->text(), QString());
    EXPECT_EQ(shown.amount->text(), QString());
    EXPECT_EQ(shown.count->text(), QString());
    EXPECT_EQ(shown.due->text(), QString());
    EXPECT_FALSE(shown.active->isChecked());
    // An exclusive QButtonGroup does not let setChecked(false) alone switch off its checked
    // button, so showing a false value takes more than that call.
    EXPECT_FALSE(shown.chosen->isChecked());     // unchosen even in an exclusive group
    EXPECT_EQ(shown.company->currentRow(), -1);
    EXPECT_EQ(shown.department->currentIndex(), -1);
}

TEST_F(Binder, BlankOrMaskOnlyDatesAreStoredAsNull)
{
    // Nothing typed, spaces, and an entry mask with spaces or underscores in place of the digits
    // all mean that there is no date.
    for (const char* text : {"", "   ", "  /  /    ", "__/__/____"}) {
        Form entry;
        entry.due->setText(QString::fromLatin1(text));
        EXPECT_TRUE(save(entry)) << '"' << text << '"';
        EXPECT_TRUE(stored().isNull(QStringLiteral("Due"))) << '"' << text << '"';
    }
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(Binder, TextThatIsNotADateIsRefusedWithAMessage)
{
    // An impossible date, a half-filled mask and a word: unlike an empty mask they hold something
    // that was typed, so they are refused and not turned into null.
    for (const char* text : {"13/45/2026", "12/  /2026", "soon"}) {
        host.shown.clear();
        db::Recordset rs = database->openRecordset(QStringLiteral("Bound"));
        rs.addNew();
        // A value set beforehand tells a field that was kept from one that was overwritten with
        // null.
        rs.setValue(QStringLiteral("Due"), QDate(2026, 1, 15));
        Form entry;
        entry.due->setText(QString::fromLatin1(text));
        entry.count->setText(QStringLiteral("5"));
        EXPECT_FALSE(move_scr_tbl(rs, &entry.widget)) << text;
        // The record is still open after a refusal, so it can be saved with the fields that were
        // taken.
        rs.update();
        // One refused control gives one message, which quotes the text and does not carry the
        // Critical flag.
        ASSERT_EQ(host.shown.size(), 1u) << text;
        EXPECT_TRUE(host.shown[0].text.contains(QString::fromLatin1(text).trimmed())) << host.shown[0].text.toStdString();
        EXPECT_EQ(host.shown[0].flags & Msg::Critical, 0);
        db::Recordset saved = stored();
        EXPECT_EQ(saved.date(QStringLiteral("Due")), QDate(2026, 1, 15)) << text;   // kept, not overwritten
        EXPECT_EQ(saved.integer(QStringLiteral("Count")), 5) << text;              // the rest still taken
    }
}

TEST_F(Binder, DisabledControlsAreShownButNotWritten)
{
    // True is written as -1 in this statement and must show as a checked box.
    database->execute(QStringLiteral("INSERT INTO Bound (Name, Count, Active) VALUES ('Stored', 8, -1)"));
    Form form;
    form.name->setEnabled(false);
    form.active->setEnabled(false);
    db::Recordset rs = database->openRecordset(QStringLiteral("Bound"));
    move_tbl_scr(rs, &form.widget);
    EXPECT_EQ(form.name->text(), QStringLiteral("Stored"));
    EXPECT_TRUE(form.active->isChecked());

    // The disabled controls are changed from code so that they differ from the row; otherwise a
    // write that should not happen would go unnoticed.
    form.name->setText(QStringLiteral("Changed"));
    form.active->setChecked(false);
    form.count->setText(QStringLiteral("9"));
    rs.edit();
    move_scr_tbl(rs, &form.widget);
    rs.update();
    db::Recordset saved = stored();
    EXPECT_EQ(saved.text(QStringLiteral("Name")), QStringLiteral("Stored"));
    EXPECT_TRUE(saved.boolean(QStringLiteral("Active")));
    EXPECT_EQ(saved.integer(QStringLiteral("Count")), 9);
}

TEST_F(Binder, AmountsWiderThanTheirFieldAreShownWholeAndSavedBackUnchanged)
{
    const struct { const char* amount; int maxLength; const char* shown; } cases[] = {
        {"123456789.12", 10, "123456789.12"},   // two characters too wide for "######0.00"
        {"-12345.67",     8, "-12345.67"},      // the sign makes it one too wide
        {"12.5",          0, "12.50"},          // no maximum length: nothing to pad to
        {"12.5",          8, "   12.50"},
    };
    for (const auto& c : cases) {
        // Every pass adds a row, and stored() then finds it as the last one.
        database->execute(QStringLiteral("INSERT INTO Bound (Amount) VALUES (?)"),
                          {QVariant::fromValue(Currency::parse(QString::fromLatin1(c.amount)))});
        Form form;
        // 32767 is QLineEdit's default maximum and stands for no limit having been set.
        form.amount->setMaxLength(c.maxLength > 0 ? c.maxLength : 32767);
        db::Recordset rs = stored();
        move_tbl_scr(rs, &form.widget);
        // With a maximum of 8, 12.5 becomes 12.50, which is 5 characters, behind three spaces.
        // -12345.67 has 9 characters and is shown uncut and unpadded.
        EXPECT_EQ(form.amount->text(), QString::fromLatin1(c.shown)) << c.amount;
        rs.edit();
        // Writing back what was shown must give the same amount, so the padding may not count when
        // the text is read.
        move_scr_tbl(rs, &form.widget);
        rs.update();
        EXPECT_EQ(stored().currency(QStringLiteral("Amount")), Currency::parse(QString::fromLatin1(c.amount))) << c.amount;
    }
}

TEST_F(Binder, TextIsKeptWhenTheFieldIsNarrowerThanTheControl)
{
    Form entry;
    // A fill to 30 would not fit into 20 characters, so the text is expected as typed, with no
    // spaces behind it.
    entry.name->setMaxLength(30);       // wider than the field's 20: the fill must not cost the entry
    entry.name->setText(QStringLiteral("Smith"));
    ASSERT_TRUE(save(entry));
    EXPECT_EQ(stored().text(QStringLiteral("Name")), QStringLiteral("Smith"));
}

// A text wider than its field is refused aloud: the caller learns of it and the field keeps
// its value, whether the record is new or edited.
TEST_F(Binder, TextWiderThanItsFieldIsRefusedWithAMessage)
{
    database->execute(QStringLiteral("INSERT INTO Bound (Name) VALUES ('Stored')"));
    // The added row is cancelled at the end of the first pass, so the inserted row is still the
    // last one when the second pass calls stored().
    for (const bool adding : {true, false}) {
        host.shown.clear();
        db::Recordset rs = adding ? database->openRecordset(QStringLiteral("Bound")) : stored();
        if (adding) rs.addNew();
        else rs.edit();
        Form entry;
        entry.name->setMaxLength(32767);
        // The text has 24 characters, 4 more than the field takes; the large maximum set above
        // keeps QLineEdit from cutting it first.
        entry.name->setText(QStringLiteral("A name of twenty-five ch"));
        entry.count->setText(QStringLiteral("5"));
        EXPECT_FALSE(move_scr_tbl(rs, &entry.widget)) << "adding " << adding;
        ASSERT_EQ(host.shown.size(), 1u) << "adding " << adding;
        EXPECT_TRUE(host.shown[0].text.contains(QStringLiteral("Name")) && host.shown[0].text.contains(QStringLiteral("3163")))
            << host.shown[0].text.toStdString();
        EXPECT_TRUE(adding ? rs.isNull(QStringLiteral("Name")) : rs.text(QStringLiteral("Name")) == QStringLiteral("Stored"));
        // Cancelling also discards the Count that was taken, so the table stays as it was.
        rs.cancelUpdate();
    }
}

TEST_F(Binder, TagsThatNameNoFieldAreSkipped)
{
    Form form;
    // With this tag changed no control is left for Company, hence the null expected below.
    form.company->setProperty("Tag", QStringLiteral("FP"));
    form.company->setCurrentRow(0);
    form.count->setProperty("Tag", QStringLiteral("NoSuchField"));
    form.count->setText(QStringLiteral("77"));
    // A tag that matches no field is not a failure: save still reports that everything was taken.
    ASSERT_TRUE(save(form));
    db::Recordset rs = stored();
    EXPECT_TRUE(rs.isNull(QStringLiteral("Company")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("Count")));

    move_tbl_scr(rs, &form.widget);
    // Reading leaves these controls as they were and does not clear them, although the fields they
    // used to name are null.
    EXPECT_EQ(form.company->currentRow(), 0);
    EXPECT_EQ(form.count->text(), QStringLiteral("77"));
}

}  // namespace
