#pragma once
// The transaction edit list: every staging row (TransactionTemp) in the preview, in the sort
// order kept in Control, with the row's IndexNumber as the key a double-click opens. Releasing
// the list (the preview closes) asks whether to post.
#include "core/ReportObject.h"
#include "platform/Db.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class clsReport;

class clsTransEditList : public ReportObject {
public:
    // Makes the list and runs it once into a new preview; the creator may drop its reference
    // at once (the preview keeps the list). No staging rows: a message, and no preview.
    static std::shared_ptr<clsTransEditList> create();

    void print_report(clsReport& report) override;

    // Pages of the last listing that had rows; 0 before any.
    qint16 pageCount() const { return m_pageCount; }

    // ORDER BY text from the six stored field/direction pairs: only TransactionTemp's own
    // columns and ASC/DESC are taken, the rest of a pair is left out. Empty when the first
    // field is empty (no sort at all).
    static QString sortOrder(const QStringList& fields, const QStringList& directions);

protected:
    void onRelease() override;

private:
    std::shared_ptr<clsReport> m_run;
    qint16 m_pageCount = 0;
    qint16 m_lineCount = 0;
};

// The staging row the edit window changes or deletes, by its IndexNumber.
namespace TransEditList {
// An empty recordset when the row is gone (posted or deleted meanwhile).
db::Recordset stagingRow(db::Database& d, qint64 indexNumber);
// Edits the row: fill copies the window's fields in (false when it refused one: nothing is
// written), then the account key is set and the row written. True when written.
bool saveStagingRow(db::Recordset& row, const std::function<bool(db::Recordset&)>& fill, const QVariant& account);
void deleteStagingRow(db::Database& d, qint64 indexNumber);
}  // namespace TransEditList
