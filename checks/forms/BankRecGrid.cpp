/*
 * Carries reconciliation rows between memory and a spreadsheet grid, and uses short-lived grids of
 * its own to write and read the saved file and to export the workbook. The window, the save and
 * the export go through fillGrid, so a row gets the same cells in all three. readGrid is the way
 * back and rebuilds a row from the types of its cells as well as their contents. A load runs from
 * file to grid to rows, then through two checks against the ledger, and returns a result only when
 * both let it pass.
 */
#include "checks/forms/BankRecGrid.h"
#include "platform/Error.h"
#include "platform/VbRuntime.h"
#include "platform/ui/SpreadGrid.h"
#include <QDir>

using namespace BankRec;

namespace BankRecGrid {

namespace {
// Writes the date cell in setRow and parses it in readGrid, so a change here also changes which
// saved files can be read back.
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");
}  // namespace

void setupColumns(SpreadGrid& grid)
{
    grid.setMaxCols(Cols);
    const char* headers[] = {"Chk#/Type", "Date", "Book Amount", "Statement Amount", "Payee/Description", "Cleared", "EDIT "};
    // Columns count from 1 and the array from 0: Type (1) takes headers[0] and Button (7) takes
    // headers[6].
    for (int c = Type; c <= Button; ++c) grid.setColumnHeader(c, QString::fromLatin1(headers[c - 1]));
    grid.setColumnHeader(Key, QString());
    grid.setColumnHeader(DiffAccount, QString());
}

void setRow(SpreadGrid& g, int row, const RecRow& r)
{
    g.setTextCell(row, Type);
    g.setText(row, Type, r.type);
    g.setLocked(row, Type, true);
    g.setTextCell(row, Date);
    g.setText(row, Date, r.date.toString(kDateFormat));
    g.setLocked(row, Date, true);
    g.setNumberCell(row, Book, 2);
    g.setValue(row, Book, QVariant::fromValue(r.book));
    g.setLocked(row, Book, !r.adjustment);             // an adjustment's amount is typed in
    g.setNumberCell(row, Statement, 2);
    g.setValue(row, Statement, QVariant::fromValue(r.statement));
    g.setLocked(row, Statement, r.adjustment);          // ... and copied into its statement amount
    g.setTextCell(row, Description, 60);
    g.setText(row, Description, r.description);
    g.setLocked(row, Description, !r.adjustment);
    g.setCheckBoxCell(row, Cleared);
    g.setChecked(row, Cleared, r.cleared);
    g.setLocked(row, Cleared, r.isBankError());
    if (r.adjustment) {
        // The caption is also a mark: readGrid knows an adjustment by a button cell with exactly
        // this text, while a check's EDIT button reads back as no adjustment.
        g.setButtonCell(row, Button, DeleteCaption);
        g.setLocked(row, Button, false);
    } else if (r.isCheck()) {
        g.setButtonCell(row, Button, QStringLiteral("EDIT"));
        g.setLocked(row, Button, false);
    } else {
        g.setTextCell(row, Button);
        g.setLocked(row, Button, true);
    }
    g.setWholeNumberCell(row, Key);
    g.setValue(row, Key, r.key);
    g.setLocked(row, Key, true);
    g.setWholeNumberCell(row, DiffAccount);
    g.setValue(row, DiffAccount, r.diffAccount);
    g.setLocked(row, DiffAccount, !r.isLedgerItem());
}

void fillGrid(SpreadGrid& grid, const Rows& rows)
{
    grid.setRedraw(false);
    setupColumns(grid);
    grid.setMaxRows(int(rows.size()));
    // Element 0 goes to grid row 1; the window relies on this offset when it turns a row number
    // into an index.
    for (size_t i = 0; i < rows.size(); ++i) setRow(grid, int(i) + 1, rows[i]);
    grid.setRedraw(true);
}

// All or nothing: one bad row refuses the whole grid, so a caller never gets part of a
// reconciliation.
std::optional<Rows> readGrid(const SpreadGrid& g)
{
    if (g.maxCols() != Cols) return std::nullopt;
    Rows rows;
    for (int row = 1; row <= g.maxRows(); ++row) {
        RecRow r;
        r.type = g.text(row, Type).trimmed();
        r.date = QDate::fromString(g.text(row, Date).trimmed(), kDateFormat);
        const auto amount = [&](int col) { return Currency::tryParse(g.value(row, col)); };
        const auto book = amount(Book), statement = amount(Statement);
        // An amount that does not parse, or a Cleared cell that is no check box, means that setRow
        // did not make this row.
        if (!book || !statement || g.cellType(row, Cleared) != SpreadGrid::CellType::CheckBox) return std::nullopt;
        r.book = *book;
        r.statement = *statement;
        r.description = g.text(row, Description);
        r.cleared = g.isChecked(row, Cleared);
        r.adjustment = g.cellType(row, Button) == SpreadGrid::CellType::Button && g.text(row, Button) == DeleteCaption;
        r.key = g.wholeNumber(row, Key);
        r.diffAccount = g.wholeNumber(row, DiffAccount);
        rows.push_back(std::move(r));
    }
    return rows;
}

void writeSaved(const QString& path, const Saved& saved)
{
    SpreadGrid grid;
    fillGrid(grid, saved.rows);
    grid.saveToFile(path, headerFields(saved));
}

Saved loadSaved(db::Database& ledger, const QString& path)
{
    SpreadGrid grid;          // a grid of its own: the window's stays as it is until all is checked
    QVariantMap fields;
    try {
        grid.loadFromFile(path, &fields);
    } catch (const AppError& e) {
        // Only the bad-format error is reworded to name the file; other errors go on to the caller
        // unchanged.
        if (e.number() != JetError::BadFileFormat) throw;
        throw AppError(JetError::BadFileFormat,
                       QStringLiteral("The file %1 is not a reconciliation saved by this program, or it is damaged.")
                           .arg(QDir::toNativeSeparators(path)));
    }
    const std::optional<Rows> rows = readGrid(grid);
    Saved saved;
    // readSaved runs only when the grid gave rows; it fills `saved`, or returns the reason for
    // refusing.
    const std::optional<QString> refused =
        rows ? readSaved(ledger, fields, *rows, &saved)
             : std::optional<QString>(QStringLiteral("This is not a saved reconciliation that can be reloaded: its grid is damaged."));
    if (refused) throw AppError(JetError::BadFileFormat, *refused + QStringLiteral(" (") + path + QLatin1Char(')'));
    // Comes last because it needs the company, rows and other fields that readSaved has just
    // filled in.
    if (const std::optional<QString> posted = postedRefusal(ledger, saved, path))
        throw AppError(JetError::BadFileFormat, *posted);
    return saved;
}

void exportRows(const QString& path, const Rows& rows)
{
    SpreadGrid grid;
    fillGrid(grid, rows);
    grid.exportXlsx(path, QStringLiteral("Bank Rec"), {Date});
}

}  // namespace BankRecGrid
