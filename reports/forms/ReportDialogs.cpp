/*
 * Sets up the two-column combos of the report dialogs and reads their chosen row, with the name in
 * column 0 and the key in column 1.
 */
#include "reports/forms/ReportDialogs.h"
#include "core/ListLoaders.h"
#include "platform/ui/MultiColumnCombo.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ReportDialogs {

MultiColumnCombo* fpCombo(QWidget* parent, const char* name)
{
    auto* combo = new MultiColumnCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setProperty("Tag", TavrelGlobal::FPTag);
    combo->setColumns({QStringLiteral("Name"), QStringLiteral("Number")});
    return combo;
}

// The first row with this key, or -1, which callers can pass to setCurrentRow to choose none.
int rowOfKey(const MultiColumnCombo* list, qint64 key)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->text(row, 1).toLongLong() == key) return row;
    return -1;
}

// -1 when no row is chosen, so callers must keep it apart from real keys.
qint64 selectedKey(const MultiColumnCombo* list)
{
    const int row = list->currentRow();
    return row < 0 ? -1 : list->text(row, 1).toLongLong();
}

QString selectedText(const MultiColumnCombo* list)
{
    const int row = list->currentRow();
    return row < 0 ? QString() : list->text(row, 0);
}

void centre(QWidget* window)
{
    // The available area leaves out task bars and docks.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace ReportDialogs
