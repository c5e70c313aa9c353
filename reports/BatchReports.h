#pragma once
// Batch reporting: a list of configured report jobs printed in one run and kept under a name
// in a ".brs" file of the batch folder. A file is a sequence of records, one per job, each the
// 17 elements of gBatchRecord as value images: a 16-bit type code, then 2-byte integers,
// 4-byte integers, 8-byte dates (days since 30 December 1899), length-prefixed text or 2-byte
// flags, all little-endian.
//
// Each batch-printable report joins through registerKind with its two-letter code; the
// financial reports register themselves in registerFinancialReports(), the others (check
// register, disbursements) from their own layer at start.
#include "core/ReportObject.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TavrelGlobal {
extern QVariantList gBatchRecord;   // elements 0 to 16, never cleared between jobs
extern QString gBatchListName;
extern bool gAdjustDates;
extern QDate gBatchStartDate;
extern QDate gBatchEndDate;
extern qint16 gBatchRptMonth;       // 1 to 12
extern qint16 gBatchRptYear;
}  // namespace TavrelGlobal

namespace BatchReports {

constexpr int RecordElements = 17;
inline const QString FileSuffix = QStringLiteral(".brs");

// The value image type codes the file uses.
enum VarType : quint16 { Empty = 0, Null = 1, Short = 2, Long = 3, Date = 7, Text = 8, Boolean = 11 };

struct Kind {
    QString code;                       // "TB"
    QString button;                     // "Trial Balance (TB)"
    int index = 0;                      // the button's place
    std::vector<VarType> elements;      // the record's elements from 0 (the code, Text)
    int monthElement = -1;              // checked to be 1 to 12 when read
    std::function<std::shared_ptr<ReportObject>()> create;
    // Shows the option dialog modally on the object (the object's Cancel tells the outcome).
    std::function<void(ReportObject&)> edit;
    std::function<void(const ReportObject&, QVariantList&)> serialize;
    std::function<void(ReportObject&, const QVariantList&)> unserialize;
    // Applies the batch dates (gBatchStartDate ... gBatchRptYear). A prior-year flag takes
    // priorYearFlag(gBatchRptYear), never the year itself.
    std::function<void(ReportObject&)> setDates;
    // The job's node text; recallForm for a recalled or edited job.
    std::function<QString(const ReportObject&, bool recallForm)> describe;
    // The entry method with the batch flag: prints at once.
    std::function<void(ReportObject&)> print;
};

void registerKind(Kind kind);
const Kind* kind(const QString& code);
std::vector<const Kind*> kinds();       // by button index
void registerFinancialReports();        // TB, GL, OS, BS, JR, DR

// 1 when the year lies before the current one, else 0.
qint16 priorYearFlag(qint16 year);

// Shared pieces of the node texts.
QString first20(const QString& text);
QString shortDate(const QDate& date);
QString monthName(int month);
QString monthAndYear(int month, int year);

// gBatchRecord image of the job: its Serialize, each of its elements in its file type.
void serialize(const Kind& kind, const ReportObject& job, QVariantList& record);
// One record's bytes: every element by its value's type (short, int, QDate, text, bool, empty).
QByteArray recordBytes(const QVariantList& record);

// The records of a file. Reading ends at a record cut short or with an unknown type code
// (its length cannot be known): the whole records before it are kept. A whole record that
// holds a value no report can take (a month outside 1 to 12, a date out of range, no report
// code) is kept empty, so its slot stays empty. error names every entry left out.
struct ReadResult {
    std::vector<QVariantList> records;  // an empty record: an entry left out
    QString error;
};
ReadResult readRecords(const QByteArray& bytes);

// The folder that holds the lists (in the user's data folder), and the names found there.
QString folder();
QStringList listNames();
// The list's file, or nullopt (with a message) when the name is not one plain file name.
std::optional<QString> listPath(const QString& name, const QString& title);

// The job list of the batch window, headless: slots of report objects and one node per job
// in list order. The window shows nodes and calls these; the list dialogs come through hooks.
class JobList {
public:
    struct Node {
        QString key;                    // slot number and "_" ("###" when added, "##0" when read)
        QString text;                   // begins with the code and ": "
    };
    // Picks or names a list: sets gBatchListName (and gAdjustDates when adjustVisible).
    using ListDialog = std::function<void(bool adjustVisible)>;
    // Sets the batch dates, or clears gAdjustDates when cancelled.
    using DatesDialog = std::function<void()>;
    static void setDialogs(ListDialog list, DatesDialog dates);

    explicit JobList(QString title = QStringLiteral("Batch Reporting"));
    ~JobList();
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    const std::vector<Node>& nodes() const { return m_nodes; }
    bool changed() const { return m_changed; }
    int highestSlot() const { return m_highest; }
    std::shared_ptr<ReportObject> job(int node) const;
    static int slotOfKey(const QString& key);

    // A new job of the kind through its option dialog; false when cancelled (the list is
    // marked changed either way).
    bool add(const QString& code);
    void edit(int node);
    // Asks "Delete this report?"; true when deleted.
    bool remove(int node);
    // Releases every job (gReportStop held around, so no dialog comes back).
    void clear();
    // Prints every job in list order; done(node) after each, and the run stops when it
    // answers false.
    void print(const std::function<bool(int node)>& done = {});
    // EXIT's question; false when the window should stay (never: EXIT always closes).
    void askSaveOnExit();
    void save();
    // recalled() runs once the nodes are made, before a note on what a damaged list left out,
    // so the window shows the jobs behind the note.
    void recall(const std::function<void()>& recalled = {});

private:
    void addNode(int slot, const Kind& kind, bool recallForm);
    const Kind* kindOf(int node) const;
    QString m_title;
    std::vector<std::shared_ptr<ReportObject>> m_slots;
    int m_highest = -1;
    bool m_changed = false;
    std::vector<Node> m_nodes;
};

}  // namespace BatchReports
