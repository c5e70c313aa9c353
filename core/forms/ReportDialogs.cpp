#include "core/forms/ReportDialogs.h"
#include "core/LogError.h"
#include "core/ListLoaders.h"
#include "core/ReportObject.h"
#include "core/TavrelGlobal.h"
#include "core/forms/StoreForm.h"
#include "platform/Clock.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/MultiColumnCombo.h"
#include "platform/ui/DatePicker.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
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

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QDateEdit* datePicker(QWidget* parent, const char* name, const char* field)
{
    // One date field everywhere: MM/DD/YYYY shown and typed, a calendar on request.
    auto* date = new DatePicker(parent);
    date->setDate(Clock::today());
    date->setObjectName(QString::fromLatin1(name));
    if (field) date->setAccessibleName(QString::fromLatin1(field));
    return date;
}

int rowOfKey(const MultiColumnCombo* list, qint64 key)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->text(row, 1).toLongLong() == key) return row;
    return -1;
}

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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QComboBox* monthList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("lstMonth"));
    list->addItems({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
    return list;
}

QGroupBox* yearChoice(QWidget* parent, std::array<QRadioButton*, 2>& optYear)
{
    auto* years = new QGroupBox(parent);
    auto* layout = new QHBoxLayout(years);
    const char* captions[2] = {"Current Year", "Prior Year"};
    for (int i = 0; i < 2; ++i) {
        optYear[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), years);
        ControlArray::place(optYear[size_t(i)], QStringLiteral("optYear"), i);
        layout->addWidget(optYear[size_t(i)]);
    }
    optYear[0]->setChecked(true);
    return years;
}

QHBoxLayout* buttonRow(QWidget* parent, QPushButton** buttons, const char* const* captions, std::size_t count,
                       const std::function<void(int)>& click, const char* arrayName)
{
    auto* row = new QHBoxLayout;
    for (int i = 0; i < int(count); ++i) {
        QPushButton* button = buttons[i] = new QPushButton(QString::fromLatin1(captions[i]), parent);
        if (arrayName)
            ControlArray::place(button, QString::fromLatin1(arrayName), i);
        else
            button->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, parent, [click, i] { click(i); });
    }
    if (count > 0) buttons[0]->setDefault(true);
    return row;
}

void cancelReport(QDialog* dialog, ReportObject* report)
{
    if (report) report->Cancel = true;
    TavrelGlobal::gReportStop = true;
    dialog->done(QDialog::Rejected);
}

bool closeBox(QDialog* dialog, const ReportObject* report)
{
    if (dialog->result() == QDialog::Accepted || (report && report->Cancel)) return true;
    dialog->reject();
    return !dialog->isVisible();
}

void storeChoices(QWidget* dialog)
{
    try {
        TavrelGlobal::StoreForm(dialog);
    } catch (...) {
        LogError::LogCaught(QStringLiteral("The report choices could not be kept."));
    }
}

}  // namespace ReportDialogs
