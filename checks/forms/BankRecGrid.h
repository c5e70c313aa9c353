#pragma once
// The reconciliation's rows on the spreadsheet grid: nine columns, each row typed and locked
// by its kind; the rows read back from the grid; the saved file and the spreadsheet export.
#include "checks/BankRecFile.h"

class SpreadGrid;

namespace BankRecGrid {

enum Col { Type = 1, Date, Book, Statement, Description, Cleared, Button, Key, DiffAccount, Cols = DiffAccount };

void setupColumns(SpreadGrid& grid);
void fillGrid(SpreadGrid& grid, const BankRec::Rows& rows);
void setRow(SpreadGrid& grid, int row, const BankRec::RecRow& r);
// nullopt when a row's cells do not hold a row of the reconciliation.
std::optional<BankRec::Rows> readGrid(const SpreadGrid& grid);

// Raise AppError (the file stays as it was on failure).
void writeSaved(const QString& path, const BankRec::Saved& saved);
// A file that cannot be read, or that readSaved refuses, raises AppError with the message.
BankRec::Saved loadSaved(db::Database& ledger, const QString& path);
void exportRows(const QString& path, const BankRec::Rows& rows);

}  // namespace BankRecGrid
