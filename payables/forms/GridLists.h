#pragma once
// Drop-down items of the payables grids from the shared list rows, and choosing a cell's item by key.
#include "core/ListLoaders.h"
#include "core/forms/WindowRoom.h"
#include "platform/ui/ListSearch.h"
#include "platform/ui/SpreadGrid.h"
#include <QHeaderView>
#include <QStyle>

namespace GridLists {

inline QList<SpreadGrid::ListItem> items(const QList<TavrelGlobal::ListRow>& rows)
{
    QList<SpreadGrid::ListItem> out;
    for (const TavrelGlobal::ListRow& r : rows) out.append({r.text.trimmed(), r.key});
    return out;
}

// The departments of a company; none for company 0 or below.
inline QList<SpreadGrid::ListItem> departments(qint32 company)
{
    return company > 0 ? items(TavrelGlobal::departmentRows(true, company)) : QList<SpreadGrid::ListItem>{};
}

inline void choose(SpreadGrid* grid, int row, int col, const QVariant& key)
{
    const QList<SpreadGrid::ListItem> list = grid->listItems(row, col);
    for (int i = 0; i < list.size(); ++i)
        if (listsearch::sameKey(list[i].key, key)) grid->setListIndex(row, col, i);
}

// A grid of distribution lines: company, department, account, amount and journal, the account and
// journal columns drop-downs on every account and journal, the company column on the items given.
inline SpreadGrid* lineGrid(QWidget* parent, const QString& name, int rows, const QList<SpreadGrid::ListItem>& companies)
{
    auto* grid = new SpreadGrid(parent);
    grid->setObjectName(name);
    grid->setMaxCols(5);
    grid->setMaxRows(rows);
    const char* headings[] = {"Company", "Department", "Account", "Amount", "Journal"};
    for (int c = 1; c <= 5; ++c) grid->setColumnHeader(c, QString::fromLatin1(headings[c - 1]));
    QList<SpreadGrid::ListItem> journals;
    qint64 index = 0;
    for (const TavrelGlobal::ListRow& r : TavrelGlobal::journalRows(false)) journals.append({r.text, index++});
    grid->setDropDownCell(SpreadGrid::AllRows, 1, companies);
    grid->setDropDownCell(SpreadGrid::AllRows, 2, {});
    const QList<SpreadGrid::ListItem> accounts = items(TavrelGlobal::accountRows(true, -1).rows);
    grid->setDropDownCell(SpreadGrid::AllRows, 3, accounts);
    grid->setNumberCell(SpreadGrid::AllRows, 4, 2);
    grid->setDropDownCell(SpreadGrid::AllRows, 5, journals);
    // Each column as wide as what it can show, so the journal stays in view beside the others.
    const auto texts = [](const QList<SpreadGrid::ListItem>& list) {
        QStringList t;
        for (const SpreadGrid::ListItem& i : list) t << i.text;
        return t;
    };
    QHeaderView* header = grid->horizontalHeader();
    WindowRoom::fitColumn(header, 0, texts(companies), 50, true);
    QStringList departmentNames;
    for (const SpreadGrid::ListItem& c : companies) departmentNames << texts(departments(qint32(c.key.toLongLong())));
    WindowRoom::fitColumn(header, 1, departmentNames, 30, true);
    WindowRoom::fitColumn(header, 2, texts(accounts), 50, true);
    WindowRoom::fitColumn(header, 3, {QStringLiteral("-99,999,999.99")}, 14);
    WindowRoom::fitColumn(header, 4, texts(journals), 20, true);
    return grid;
}

// The width a lineGrid needs to show every column without scrolling sideways.
inline int lineGridWidth(const SpreadGrid* grid)
{
    int width = grid->verticalHeader()->sizeHint().width() + 2 * grid->frameWidth() +
                grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < 5; ++c) width += grid->horizontalHeader()->sectionSize(c);
    return width;
}

// Rows for a grid of stored lines: every line plus a page of room to add more.
inline int rowsFor(size_t stored, int page) { return int(stored) + page; }

// Keeps room to add: entering the last row adds another page of empty rows.
inline void growOnEntry(SpreadGrid* grid, int page)
{
    QObject::connect(grid, &SpreadGrid::leaveCell, grid, [grid, page](int, int, int newRow, int) {
        // Inserted, not resized, so the cell being entered stays current.
        if (newRow > 0 && newRow >= grid->maxRows()) grid->insertRows(grid->maxRows() + 1, page);
    });
}

// Shows one stored line in a row of a lineGrid; a blank journal leaves the cell empty.
inline void showLine(SpreadGrid* grid, int row, qint32 company, qint32 department, qint32 account, Currency amount,
                     const QString& journal)
{
    choose(grid, row, 1, qint64(company));
    grid->setDropDownCell(row, 2, departments(company));
    choose(grid, row, 2, qint64(department));
    choose(grid, row, 3, qint64(account));
    grid->setValue(row, 4, QVariant::fromValue(amount));
    if (!journal.trimmed().isEmpty()) grid->setText(row, 5, journal.trimmed());
}

}  // namespace GridLists
