/*
 * Keeps a list of report jobs that can be edited, printed in one go, saved under a name and
 * recalled. Each report type registers a Kind, a bundle of functions found by its two-letter code,
 * and JobList works with its jobs only through that bundle. Saving turns each job into a record of
 * typed values and then into tagged bytes; recalling runs the same path backwards and can set new
 * dates on the way. The dialogs hand their answers over in the shared gBatch variables, so these
 * must be reset before a dialog opens and read after it closes. Kinds must be registered before a
 * list is used.
 */
#include "reports/BatchReports.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "core/clsReport.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "platform/VbRuntime.h"
#include "reports/clsBalanceSheet.h"
#include "reports/clsDisbRpt.h"
#include "reports/clsJournals.h"
#include "reports/clsLedger.h"
#include "reports/clsOperatingStatement.h"
#include "reports/clsTrialBalance.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace TavrelGlobal {
// The one record that save() and recall() pass between a job and the file; its contents are
// replaced with each job.
QVariantList gBatchRecord = QVariantList(BatchReports::RecordElements);
// The answer of the list dialog: save() and recall() empty it first, and an empty name afterwards
// means that none was chosen.
QString gBatchListName;
// Set while the list dialog is open for a recall; it makes recall() ask for dates and put them
// into each job.
bool gAdjustDates = false;
QDate gBatchStartDate;
QDate gBatchEndDate;
qint16 gBatchRptMonth = 1;
qint16 gBatchRptYear = 0;
}  // namespace TavrelGlobal

using namespace TavrelGlobal;

namespace BatchReports {

namespace {

std::map<QString, Kind>& registry()
{
    // Built on first use, so registration does not depend on the order in which static objects are
    // set up. Map entries do not move, so pointers from kind() stay valid while more kinds are
    // added.
    static std::map<QString, Kind> kinds;
    return kinds;
}

// Dates are stored as days counted from this one: 15 March 2023 is day 45000.
const QDate kDayZero(1899, 12, 30);
const QString kFormName = QStringLiteral("frmBatch");

// Brings a value to the type its kind declares for that position. This matters because
// recordBytes() picks the tag from the type the value really has: a month held as a plain int
// would otherwise be written as Long instead of Short. An invalid date becomes an empty value.
QVariant typed(const QVariant& v, VarType type)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (type) {
    case Short: return QVariant::fromValue(qint16(v.toInt()));
    case Long: return QVariant::fromValue(qint32(v.toInt()));
    case Date: return v.toDate().isValid() ? QVariant(v.toDate()) : QVariant();
    case Text: return v.toString();
    case Boolean: return v.toBool();
    default: return QVariant();
    }
}

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// The cast is unchecked: the object must come from the create function of the same Kind whose
// functions receive it.
template <class Obj>
Obj& as(ReportObject& o) { return static_cast<Obj&>(o); }
template <class Obj>
const Obj& as(const ReportObject& o) { return static_cast<const Obj&>(o); }

// Without an installed dialog the job counts as cancelled, so add() drops it again instead of
// listing a report nobody has filled in.
template <class Obj>
void showDialog(ReportObject& o)
{
    Obj& job = as<Obj>(o);
    if (Obj::dialog()) Obj::dialog()(job);
    else job.Cancel = true;
}

QString companyAndDepartment(const QString& company, const QString& department)
{
    return first20(company) + QLatin1Char('/') + first20(department);
}

QString dateRange(const QDate& start, const QDate& end) { return shortDate(start) + QLatin1Char('-') + shortDate(end); }

}  // namespace

// Registering a code a second time replaces the earlier kind.
void registerKind(Kind kind)
{
    const QString code = kind.code;
    registry()[code] = std::move(kind);
}

// Returns nullptr for a code that is not registered; callers skip such an entry.
const Kind* kind(const QString& code)
{
    const auto it = registry().find(code);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<const Kind*> kinds()
{
    std::vector<const Kind*> all;
    for (const auto& [code, k] : registry()) all.push_back(&k);
    // The map runs by code, which would put BS before GL; the index restores the intended order,
    // GL first and BS third.
    std::sort(all.begin(), all.end(), [](const Kind* a, const Kind* b) { return a->index < b->index; });
    return all;
}

// The current year and later ones give 0; only a year before today's gives 1.
qint16 priorYearFlag(qint16 year) { return year < Clock::today().year() ? 1 : 0; }

QString first20(const QString& text) { return text.left(20); }
QString shortDate(const QDate& date) { return Vb::Format(date, QStringLiteral("Short Date")); }
QString monthName(int month)
{
    // The year only serves to build a date. Day 1 exists in every month, so the date cannot slip
    // into the next one.
    return Vb::Format(Vb::DateSerial(Clock::today().year(), month, 1), QStringLiteral("mmmm"));
}
QString monthAndYear(int month, int year)
{
    return Vb::Format(Vb::DateSerial(year, month, 1), QStringLiteral("mmmm yyyy"));
}

// Fills up the record before the kind writes into it, so that its function can set elements by
// index, and then brings each declared element to its type.
void serialize(const Kind& kind, const ReportObject& job, QVariantList& record)
{
    while (record.size() < RecordElements) record.append(QVariant());
    kind.serialize(job, record);
    for (size_t i = 0; i < kind.elements.size() && i < size_t(record.size()); ++i)
        record[qsizetype(i)] = typed(record[qsizetype(i)], kind.elements[i]);
}

// Writes a fixed number of elements, each a 16-bit tag followed by its data, low byte first. An
// empty element takes 2 bytes, a Short or Boolean 4, a Long 6, a Date 10, and a Text 4 plus its
// characters, so "GL" takes 6. A record has no mark at its end: readRecords() finds the next one
// by counting elements, so a change to RecordElements makes existing lists unreadable.
QByteArray recordBytes(const QVariantList& record)
{
    QByteArray out;
    for (int i = 0; i < RecordElements; ++i) {
        const QVariant v = i < record.size() ? record[i] : QVariant();
        if (!v.isValid() || v.isNull()) {
            put16(out, Empty);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
            put16(out, Short);
            put16(out, quint16(qint16(v.toInt())));
            break;
        case QMetaType::QDate: {
            put16(out, Date);
            const double days = double(kDayZero.daysTo(v.toDate()));
            char b[8];
            qToLittleEndian(days, b);
            out.append(b, 8);
            break;
        }
        case QMetaType::QString: {
            // The length field has 16 bits. The cut comes after the conversion because the length
            // counts bytes of the converted text.
            const QByteArray text = toCp1252(v.toString()).left(0x7FFF);
            put16(out, Text);
            put16(out, quint16(text.size()));
            out.append(text);
            break;
        }
        case QMetaType::Bool:
            put16(out, Boolean);
            // True is written with all 16 bits set; the reader takes any value but 0 as true.
            put16(out, v.toBool() ? 0xFFFF : 0);
            break;
        // Any other type is stored as a 32-bit number, so a larger value loses its upper bits.
        default: {
            put16(out, Long);
            char b[4];
            qToLittleEndian(qint32(v.toLongLong()), b);
            out.append(b, 4);
        }
        }
    }
    return out;
}

// Reads records until the bytes run out. Two kinds of damage are told apart: a bad value inside a
// readable entry drops that entry alone, while a cut or an unknown tag ends the reading, with the
// entries before it kept. With a month of 13 in the second of three entries, the error text reads
// "2 entries were recalled. Left out: entry 2 has the month 13." Empty input gives no records and
// no error.
ReadResult readRecords(const QByteArray& bytes)
{
    ReadResult result;
    QStringList leftOut;
    qsizetype at = 0;
    // The reads below do not check the length themselves, so each one must be preceded by this
    // test for the bytes it takes.
    const auto have = [&](qsizetype n) { return at + n <= bytes.size(); };
    const auto get16 = [&] {
        const quint16 v = qFromLittleEndian<quint16>(bytes.constData() + at);
        at += 2;
        return v;
    };
    // An entry left out is still in the list as an empty record, so only filled ones are counted.
    const auto finish = [&] {
        const auto recalled = std::count_if(result.records.begin(), result.records.end(),
                                            [](const QVariantList& r) { return !r.isEmpty(); });
        if (!leftOut.isEmpty())
            result.error = QStringLiteral("%1 %2 recalled. Left out: %3.")
                               .arg(recalled)
                               .arg(recalled == 1 ? QStringLiteral("entry was") : QStringLiteral("entries were"))
                               .arg(leftOut.join(QStringLiteral("; ")));
        return result;
    };
    // Nothing after a record whose length is unknown can be found again.
    const auto stop = [&](int entry, const QString& what) {
        leftOut << QStringLiteral("entry %1 %2, and anything after it").arg(entry).arg(what);
        return finish();
    };
    for (int entry = 1; at < bytes.size(); ++entry) {
        QVariantList record;
        QString bad;
        for (int e = 0; e < RecordElements; ++e) {
            if (!have(2)) return stop(entry, QStringLiteral("is cut short"));
            const quint16 type = get16();
            switch (type) {
            case Empty:
            case Null: record.append(QVariant()); break;
            case Short:
                if (!have(2)) return stop(entry, QStringLiteral("is cut short"));
                record.append(QVariant::fromValue(qint16(get16())));
                break;
            case Long:
                if (!have(4)) return stop(entry, QStringLiteral("is cut short"));
                record.append(QVariant::fromValue(qFromLittleEndian<qint32>(bytes.constData() + at)));
                at += 4;
                break;
            case Date: {
                if (!have(8)) return stop(entry, QStringLiteral("is cut short"));
                const double days = qFromLittleEndian<double>(bytes.constData() + at);
                at += 8;
                // Written as a negated range so that a value that is not a number fails it too.
                // The element is still appended and reading goes on, because the position of the
                // next entry is known.
                if (!(days > -657435.0 && days < 2958466.0)) {   // years 100 to 9999
                    if (bad.isEmpty()) bad = QStringLiteral("holds a date out of range");
                    record.append(QVariant());
                } else {
                    // A time of day in the fraction is dropped: 45000.75 gives the same day as
                    // 45000.
                    record.append(kDayZero.addDays(qint64(std::floor(days))));
                }
                break;
            }
            case Text: {
                if (!have(2)) return stop(entry, QStringLiteral("is cut short"));
                const quint16 n = get16();
                if (!have(n)) return stop(entry, QStringLiteral("is cut short"));
                record.append(fromCp1252(bytes.mid(at, n)));
                at += n;
                break;
            }
            case Boolean: {
                if (!have(2)) return stop(entry, QStringLiteral("is cut short"));
                record.append(get16() != 0);
                break;
            }
            default:
                return stop(entry, QStringLiteral("has an unknown value type %1").arg(type));
            }
        }
        // The code of the report stands in element 0, and without it no kind can be looked up.
        // Only the first fault found in an entry is reported.
        if (bad.isEmpty() && record[0].typeId() != QMetaType::QString) bad = QStringLiteral("names no report");
        // An unknown code passes here and is left to recall(). Kinds that work with a date range
        // have the month element -1 and skip the test.
        if (const Kind* k = kind(record[0].toString()); bad.isEmpty() && k && k->monthElement >= 0) {
            const int month = record[k->monthElement].toInt();
            if (month < 1 || month > 12) bad = QStringLiteral("has the month %1").arg(month);
        }
        if (!bad.isEmpty()) {
            leftOut << QStringLiteral("entry %1 %2").arg(entry).arg(bad);
            record.clear();
        }
        // An empty record is pushed for an entry left out, so the positions in the result still
        // match the entries of the file.
        result.records.push_back(std::move(record));
    }
    return finish();
}

QString folder() { return Paths::userDataFolder(); }

// The suffix is matched in any case and cut off, so listPath() can build the file name again from
// what is listed here.
QStringList listNames()
{
    QStringList names;
    const QDir dir(folder());
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        if (!file.endsWith(FileSuffix, Qt::CaseInsensitive)) continue;
        names << file.left(file.size() - FileSuffix.size());
    }
    return names;
}

// Accepts a plain file name only. Blanks at the ends are dropped first, so a name of blanks alone
// is refused like an empty one. The user is told about a refusal here; callers just stop when they
// get no path.
std::optional<QString> listPath(const QString& name, const QString& title)
{
    const QString plain = Vb::Trim(name);
    bool ok = !plain.isEmpty() && !plain.startsWith(QLatin1Char('.')) && !plain.contains(QLatin1String(".."));
    for (const QChar c : plain)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32) ok = false;
    if (!ok) {
        MsgBox(QStringLiteral("\"%1\" is not a valid batch list name: use letters, digits and blanks, "
                              "without a folder or drive.")
                   .arg(plain),
               Msg::OKOnly, title);
        return std::nullopt;
    }
    return QDir(folder()).filePath(plain + FileSuffix);
}

// ---- the job list ----

namespace {
// The dialogs are shared by all job lists, not kept per list.
JobList::ListDialog& listDialog()
{
    static JobList::ListDialog d;
    return d;
}
JobList::DatesDialog& datesDialog()
{
    static JobList::DatesDialog d;
    return d;
}

// Releases of job objects bring no dialog back while it lives.
struct StopReports {
    // The end sets the flag to false instead of restoring its earlier value, so two of these must
    // not be nested: the inner one would lift the stop of the outer.
    StopReports() { gReportStop = true; }
    ~StopReports() { gReportStop = false; }
};
}  // namespace

// Without a list dialog no name can be chosen, and save() and recall() then end without touching a
// file.
void JobList::setDialogs(ListDialog list, DatesDialog dates)
{
    listDialog() = std::move(list);
    datesDialog() = std::move(dates);
}

JobList::JobList(QString title) : m_title(std::move(title)) {}

JobList::~JobList()
{
    // Releasing jobs runs report code that may throw, and an exception leaving a destructor would
    // end the program.
    try {
        clear();
    } catch (...) {
        LogError::LogCaught(QStringLiteral("The batch list could not be cleared."));
    }
}

// Reads the number in front of the underscore that addNode() appends: "12_" gives 12.
int JobList::slotOfKey(const QString& key) { return int(Vb::Val(key)); }

// A node's position and its slot are different numbers. After three jobs are added and the middle
// one is removed, node 1 has the key of slot 2, so the slot must come from the key. Returns an
// empty pointer for a node outside the list and for a slot already released.
std::shared_ptr<ReportObject> JobList::job(int node) const
{
    if (node < 0 || node >= int(m_nodes.size())) return {};
    const int slot = slotOfKey(m_nodes[size_t(node)].key);
    return slot >= 0 && slot < int(m_slots.size()) ? m_slots[size_t(slot)] : nullptr;
}

const Kind* JobList::kindOf(int node) const
{
    if (node < 0 || node >= int(m_nodes.size())) return nullptr;
    // The kind is read from the displayed text, so each describe function must begin with its own
    // two-letter code. A description without it would make the job disappear from editing,
    // printing and saving.
    return kind(m_nodes[size_t(node)].text.left(2));
}

// The slot must already hold its job, because the description is taken from it.
void JobList::addNode(int slot, const Kind& k, bool recallForm)
{
    const QString key = Vb::Format(qint64(slot), recallForm ? QStringLiteral("##0") : QStringLiteral("###")) + QLatin1Char('_');
    m_nodes.push_back({key, k.describe(*m_slots[size_t(slot)], recallForm)});
}

bool JobList::add(const QString& code)
{
    const Proc proc("frmBatch_cmdReport_Click");
    const Kind* k = kind(code);
    if (!k) return false;
    ++m_highest;
    m_slots.resize(size_t(m_highest + 1));
    // The job goes into its slot before the dialog runs, and gets a node only when the dialog was
    // not cancelled. Nodes therefore never show a cancelled job.
    m_slots[size_t(m_highest)] = k->create();
    k->edit(*m_slots[size_t(m_highest)]);
    m_changed = true;
    if (!m_slots[size_t(m_highest)]->Cancel) {
        addNode(m_highest, *k, false);
        return true;
    }
    // ResetClass: the cancelled job's slot goes again.
    {
        // The stop flag must cover the release itself; the inner block ends it before the slot
        // count is put right.
        StopReports stop;
        m_slots[size_t(m_highest)].reset();
    }
    // The number is given back, so the next job added takes the same slot.
    --m_highest;
    m_slots.resize(size_t(std::max(0, m_highest + 1)));
    return false;
}

void JobList::edit(int node)
{
    const Kind* k = kindOf(node);
    const std::shared_ptr<ReportObject> object = job(node);
    if (!k || !object) return;
    k->edit(*object);
    // The text is built anew because the dialog may have changed the company or dates it shows.
    m_nodes[size_t(node)].text = k->describe(*object, true);
    m_changed = true;
}

bool JobList::remove(int node)
{
    if (node < 0 || node >= int(m_nodes.size())) return false;
    if (MsgBox(QStringLiteral("Delete this report?"), Msg::YesNo, m_title) != Msg::Yes) return false;
    // The slot must be read before the node is erased, since the key is lost with it.
    const int slot = slotOfKey(m_nodes[size_t(node)].key);
    StopReports stop;
    m_nodes.erase(m_nodes.begin() + node);
    // The slot is emptied but stays in the vector; erasing it would shift the later slots away
    // from the keys of their nodes.
    if (slot >= 0 && slot < int(m_slots.size())) m_slots[size_t(slot)].reset();
    m_changed = true;   // a deletion is a change that SAVE should keep
    return true;
}

void JobList::clear()
{
    // The nodes go first, so that none refers to a slot already released.
    m_nodes.clear();
    // A released job ends its last run, and the end of a run clears the stop flag: stopped
    // only once, every job after the first would bring its dialog back.
    while (!m_slots.empty()) {
        StopReports stop;
        m_slots.pop_back();
    }
    // The next job added starts again in slot 0.
    m_highest = -1;
}

// Runs the jobs in the order of the nodes. After each job, failed or not, done receives its node
// and can stop the rest by returning false; nodes without a kind or job are passed over without
// calling it.
void JobList::print(const std::function<bool(int node)>& done)
{
    const Proc proc("frmBatch_cmdPrint_Click");
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        const Kind* k = kindOf(i);
        const std::shared_ptr<ReportObject> object = job(i);
        if (!k || !object) continue;
        // A job that fails is reported and its document dropped; the next one still prints.
        if (!RunReport([&] { k->print(*object); }, nullptr, k->button) && object->report()) object->report()->AbandonDoc();
        if (done && !done(i)) return;
    }
}

void JobList::askSaveOnExit()
{
    // An empty list is not worth a question, even when it became empty by deletions.
    if (!m_nodes.empty() && m_changed
        && MsgBox(QStringLiteral("Save Report List"), Msg::YesNo, QStringLiteral("Batch Reporting")) == Msg::Yes)
        save();
}

// Asks for a name, confirms replacing a list of that name, and writes the jobs in node order. Gaps
// left by deleted jobs are not written, so a recalled list has its slots numbered afresh.
void JobList::save()
{
    const Proc proc("frmBatch_cmdSave_Click");
    gBatchListName.clear();
    if (listDialog()) listDialog()(false);
    // Without a name nothing is written and the list stays marked changed.
    if (gBatchListName.isEmpty()) return;
    const std::optional<QString> path = listPath(gBatchListName, m_title);
    if (!path) return;
    if (QFile::exists(*path)
        && MsgBox(QStringLiteral("List with this name already exists. Do you want to replace it?"), Msg::YesNo,
                  m_title)
               != Msg::Yes)
        return;
    try {
        // All records are put together in memory before the file is opened, so a job that fails to
        // serialize leaves the disk untouched.
        QByteArray bytes;
        for (int i = 0; i < int(m_nodes.size()); ++i) {
            const Kind* k = kindOf(i);
            const std::shared_ptr<ReportObject> object = job(i);
            if (!k || !object) continue;
            serialize(*k, *object, gBatchRecord);
            bytes += recordBytes(gBatchRecord);
        }
        // The old list stays whole until the new one is complete.
        QDir().mkpath(folder());
        QSaveFile file(*path);
        // A short write counts as a failure as well. The list is marked unchanged only after the
        // commit, so after an error the user is still asked to save on exit.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(75, QStringLiteral("Path/File access error: ") + file.errorString());
        m_changed = false;
    } catch (const AppError& e) {
        LogError::ReportError(e, QString(), Msg::Critical, kFormName);
    }
}

// Replaces the present list with a stored one, after offering to save the present one. The
// callback runs once the new nodes are in place and before a message about damaged entries; it is
// not called when no name was chosen or the file cannot be opened.
void JobList::recall(const std::function<void()>& recalled)
{
    const Proc proc("frmBatch_cmdRecall_Click");
    if (!m_nodes.empty() && m_changed
        && MsgBox(QStringLiteral("Save Current Report List"), Msg::YesNo, QStringLiteral("Batch Reporting"))
               == Msg::Yes)
        save();
    // Must come after the save above, which leaves its own name here; a cancelled dialog would
    // otherwise recall the list just saved.
    gBatchListName.clear();
    gAdjustDates = false;
    if (listDialog()) listDialog()(true);
    if (gBatchListName.isEmpty()) {
        MsgBox(QStringLiteral("This Batch List name is not on file."), Msg::OKOnly, m_title);
        return;
    }
    // The dates are asked once, before the first job is read, and then serve all jobs of the list.
    if (gAdjustDates && datesDialog()) datesDialog()();
    // From here on the old list is gone, also when the name is refused or the file does not open.
    clear();
    const std::optional<QString> path = listPath(gBatchListName, m_title);
    if (!path) return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return;   // nothing to recall: the tree stays empty
    const ReadResult read = readRecords(file.readAll());
    file.close();
    for (const QVariantList& record : read.records) {
        // The slot is taken before the entry is looked at, so entry 3 lands in slot 2 even when
        // entry 2 was left out.
        ++m_highest;
        m_slots.resize(size_t(m_highest + 1));
        if (record.isEmpty()) continue;   // an entry left out keeps its slot empty
        gBatchRecord = record;
        const Kind* k = kind(record[0].toString());
        if (!k) continue;   // a report this program does not print: no job
        m_slots[size_t(m_highest)] = k->create();
        k->unserialize(*m_slots[size_t(m_highest)], gBatchRecord);
        // The new dates must follow unserialize, which would overwrite them with the stored ones,
        // and precede addNode(), whose text shows them.
        if (gAdjustDates) k->setDates(*m_slots[size_t(m_highest)]);
        addNode(m_highest, *k, true);
    }
    if (recalled) recalled();
    if (!read.error.isEmpty())
        MsgBox(QStringLiteral("The batch list \"%1\" is damaged. %2").arg(gBatchListName, read.error),
               Msg::OKOnly | Msg::Exclamation, m_title);
}

// ---- the financial reports ----

void registerFinancialReports()
{
    // The values of a Kind are given by position, so their order must not change. The list of
    // types follows the elements of the record from 0, and the number after it is the place of the
    // month in that list, or -1 for none. The ledger works with a start and end date, so it has no
    // month and takes the batch dates.
    registerKind({QStringLiteral("GL"), QStringLiteral("General Ledger (GL)"), 1,
                  {Text, Long, Boolean, Long, Long, Date, Date, Boolean, Text, Text}, -1,
                  [] { return makeReportObject<clsLedger>(); }, showDialog<clsLedger>,
                  [](const ReportObject& o, QVariantList& r) { as<clsLedger>(o).Serialize(r); },
                  [](ReportObject& o, const QVariantList& r) { as<clsLedger>(o).Unserialize(r); },
                  [](ReportObject& o) { as<clsLedger>(o).setDates(gBatchStartDate, gBatchEndDate); },
                  [](const ReportObject& o, bool) {
                      const auto& j = as<clsLedger>(o);
                      return QStringLiteral("GL: ") + companyAndDepartment(j.CompanyName, j.DepartmentName)
                             + QStringLiteral(", ") + dateRange(j.StartDate, j.EndDate);
                  },
                  [](ReportObject& o) { as<clsLedger>(o).Ledger(true); }});
    // The month is element 4, the first Short of the list, and readRecords() checks it there. New
    // dates are a month and a year here, not a range.
    registerKind({QStringLiteral("OS"), QStringLiteral("Operating Stmnt (OS)"), 2,
                  {Text, Long, Boolean, Long, Short, Short, Text, Short, Short, Boolean, Boolean, Boolean, Boolean, Text, Text},
                  4, [] { return makeReportObject<clsOperatingStatement>(); }, showDialog<clsOperatingStatement>,
                  [](const ReportObject& o, QVariantList& r) { as<clsOperatingStatement>(o).Serialize(r); },
                  [](ReportObject& o, const QVariantList& r) { as<clsOperatingStatement>(o).Unserialize(r); },
                  [](ReportObject& o) { as<clsOperatingStatement>(o).setDates(gBatchRptMonth, gBatchRptYear); },
                  [](const ReportObject& o, bool recallForm) {
                      const auto& j = as<clsOperatingStatement>(o);
                      // The first 7 characters of the report name are skipped; then 20 are shown
                      // for a job just added and 25 for one recalled or edited.
                      return QStringLiteral("OS: ") + first20(j.CompanyName) + QStringLiteral(", ")
                             + j.ReportName.mid(7).left(recallForm ? 25 : 20) + QStringLiteral(", ")
                             + monthAndYear(j.rptMonth, j.rptYear);
                  },
                  [](ReportObject& o) { as<clsOperatingStatement>(o).OperatingStatement(true); }});
    // Two Long values stand before the month, which puts it at element 5. Only the month is passed
    // when dates are adjusted; the batch year is not used.
    registerKind({QStringLiteral("BS"), QStringLiteral("Balance Sheet (BS)"), 3,
                  {Text, Long, Boolean, Long, Long, Short, Short, Text, Text}, 5,
                  [] { return makeReportObject<clsBalanceSheet>(); }, showDialog<clsBalanceSheet>,
                  [](const ReportObject& o, QVariantList& r) { as<clsBalanceSheet>(o).Serialize(r); },
                  [](ReportObject& o, const QVariantList& r) { as<clsBalanceSheet>(o).Unserialize(r); },
                  [](ReportObject& o) { as<clsBalanceSheet>(o).setDates(gBatchRptMonth); },
                  [](const ReportObject& o, bool) {
                      const auto& j = as<clsBalanceSheet>(o);
                      return QStringLiteral("BS: ") + first20(j.CompanyName) + QStringLiteral(", ") + monthName(j.rptMonth);
                  },
                  [](ReportObject& o) { as<clsBalanceSheet>(o).BalanceSheet(true); }});
    // Works with a date range like the ledger, so there is no month to check. The layout name is
    // shown with 20 or 25 characters, as for the operating statement.
    registerKind({QStringLiteral("JR"), QStringLiteral("Journal Reports (JR)"), 4,
                  {Text, Text, Text, Date, Date, Text, Text, Text, Text, Boolean, Boolean, Boolean, Text}, -1,
                  [] { return makeReportObject<clsJournals>(); }, showDialog<clsJournals>,
                  [](const ReportObject& o, QVariantList& r) { as<clsJournals>(o).Serialize(r); },
                  [](ReportObject& o, const QVariantList& r) { as<clsJournals>(o).Unserialize(r); },
                  [](ReportObject& o) { as<clsJournals>(o).setDates(gBatchStartDate, gBatchEndDate); },
                  [](const ReportObject& o, bool recallForm) {
                      const auto& j = as<clsJournals>(o);
                      return QStringLiteral("JR: ") + companyAndDepartment(j.CompanyName, j.DepartmentName)
                             + QStringLiteral(", ") + j.layout.left(recallForm ? 25 : 20) + QStringLiteral(", ")
                             + dateRange(j.StartDate, j.EndDate);
                  },
                  [](ReportObject& o) { as<clsJournals>(o).Journals(true); }});
    // The month is element 4 and is followed by a second Short. The company is cut to 20
    // characters in the text, the department is shown in full.
    registerKind({QStringLiteral("TB"), QStringLiteral("Trial Balance (TB)"), 5,
                  {Text, Long, Text, Long, Short, Short, Boolean, Boolean, Boolean, Boolean}, 4,
                  [] { return makeReportObject<clsTrialBalance>(); }, showDialog<clsTrialBalance>,
                  [](const ReportObject& o, QVariantList& r) { as<clsTrialBalance>(o).Serialize(r); },
                  [](ReportObject& o, const QVariantList& r) { as<clsTrialBalance>(o).Unserialize(r); },
                  [](ReportObject& o) { as<clsTrialBalance>(o).setDates(gBatchRptMonth, gBatchRptYear); },
                  [](const ReportObject& o, bool) {
                      const auto& j = as<clsTrialBalance>(o);
                      return QStringLiteral("TB: ") + first20(j.CompanyName) + QLatin1Char('/') + j.DepartmentName
                             + QStringLiteral(", ") + monthName(j.rptMonth);
                  },
                  [](ReportObject& o) { as<clsTrialBalance>(o).TrialBalance(true); }});
    // A third Text in element 4 moves the month to element 5.
    registerKind({QStringLiteral("DR"), QStringLiteral("Disbursements (DR)"), 6,
                  {Text, Long, Text, Long, Text, Short, Short, Long, Long, Long}, 5,
                  [] { return makeReportObject<clsDisbRpt>(); }, showDialog<clsDisbRpt>,
                  [](const ReportObject& o, QVariantList& r) { as<clsDisbRpt>(o).Serialize(r); },
                  [](ReportObject& o, const QVariantList& r) { as<clsDisbRpt>(o).Unserialize(r); },
                  [](ReportObject& o) { as<clsDisbRpt>(o).setDates(gBatchRptMonth, gBatchRptYear); },
                  [](const ReportObject& o, bool) {
                      const auto& j = as<clsDisbRpt>(o);
                      // The year is added as a number after the month name, so March 2023 shows as
                      // "March/2023".
                      return QStringLiteral("DR: ") + companyAndDepartment(j.CompanyName, j.DepartmentName)
                             + QStringLiteral(", ") + monthName(j.rptMonth) + QLatin1Char('/') + QString::number(j.rptYear);
                  },
                  [](ReportObject& o) { as<clsDisbRpt>(o).DisbRpt(true); }});
}

}  // namespace BatchReports
