/*
 * Builds report lines in a fixed-width buffer and passes each finished line to one of three
 * places: a captured list, the shared printer or a preview window. setTarget opens the destination
 * and so comes before any sending; SendItems and Send then go through startSend, putText and
 * finishSend to emitLine. RunReport surrounds a whole run, turning exceptions into one message and
 * dropping a half-printed document. The window hooks, batch printer choice, run depth and drop
 * counters are shared by all runs, as are the one Printer and gReportStop, so one run can affect
 * the next.
 */
#include "core/clsReport.h"
#include "core/LogError.h"
#include "core/TavrelGlobal.h"
#include "platform/Printer.h"
#include "platform/Settings.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {
ReportWindows g_windows;
BatchPrinterChoice g_batchChoice;
// How many RunReport calls are active, nested ones included; above 0 a report is being built.
int g_runDepth = 0;
// Indexed by the value of ReportDrop, so a new kind needs another place here.
int g_drops[3] = {0, 0, 0};
// Printed and captured pages both begin with this many blank lines, which keeps captured line
// positions in step with paper; a preview gets no such margin.
constexpr int TopMarginLines = 5;
constexpr double CondensedPoints = 7.5;
const QString CondensedFont = QStringLiteral("Courier New");

// The length of a text without its trailing blanks; only its first n characters may be other
// than blanks.
qsizetype trimmedLength(const QString& text, qsizetype n)
{
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    return n;
}

qsizetype trimmedLength(const QString& text) { return trimmedLength(text, text.size()); }

QString rtrimmed(const QString& text) { return text.left(trimmedLength(text)); }

// The number at the start of a text as Val reads it ("42)" gives 42), rounded half to even.
int leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    while (i < text.size() && text.at(i).isDigit()) ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i).isDigit()) ++i;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // Without a digit, as in ")" or "-", the conversion fails and the result is 0, a column at
    // which putText writes nothing.
    if (!ok) return 0;
    // Clamped before the cast so that a huge number cannot overflow the int; 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(std::clamp(value, -32768.0, 32767.0)));
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// not be null, so call this from inside a catch block.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return QStringLiteral("%1: %2").arg(e.number()).arg(e.description());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void unloadPleaseWait()
{
    if (g_windows.unloadPleaseWait) g_windows.unloadPleaseWait();
}

// Closing the please-wait window is never worth stopping for; a failure is counted.
void unloadPleaseWaitCounted()
{
    try {
        unloadPleaseWait();
    } catch (...) {
        clsReport::noteDrop(ReportDrop::Window, QStringLiteral("please-wait window: ")
                                                    + describe(std::current_exception()));
    }
}

void runReopen(const std::function<void()>& start)
{
    // Tested again at each retry, so a reopen still waiting for another report gives up once
    // shutdown begins.
    if (TavrelGlobal::gQuitting) return;
    if (reportRunning()) {
        // Another report is being built (its please-wait window lets timers through): wait for it.
        QTimer::singleShot(20, QCoreApplication::instance(), [start] { runReopen(start); });
        return;
    }
    RunReport(start);
}
}  // namespace

// ---- report objects ----

ReportObject::~ReportObject()
{
    if (!m_releasedByDeleter)
        qWarning("A report object was not made by makeReportObject: its release routine did not run.");
}

// Runs onRelease while the object is still whole; from the base destructor the derived part would
// already be gone and its override would not be reached.
void ReportObject::release(ReportObject* object)
{
    if (!object) return;
    // Set before onRelease, so a release routine that throws does not also set off the
    // destructor's warning.
    object->m_releasedByDeleter = true;
    const QString text = QStringLiteral("Error while releasing a report: ");
    try {
        object->onRelease();
    } catch (const AppError& error) {
        LogError::ReportError(error, text, Msg::Critical, TavrelGlobal::AppTitle);
    } catch (...) {
        LogError::ReportError(AppError(JetError::InternalError, describe(std::current_exception())), text, Msg::Critical,
                              TavrelGlobal::AppTitle);
    }
    // Reached after a failed onRelease too: the failure is shown and the object is still freed.
    delete object;
}

void ReportObject::postReopen(std::function<void()> start)
{
    if (TavrelGlobal::gReportStop || !start || !QCoreApplication::instance()) return;
    // The zero delay lets the current event handler return before the new report starts. The
    // application object is the timer's context, so nothing runs once that is gone.
    QTimer::singleShot(0, QCoreApplication::instance(), [start = std::move(start)] { runReopen(start); });
}

clsReport& ReportObject::newPreviewRun(const QString& reportName)
{
    clsReport& r = newRun();
    r.setTarget(clsReport::PreviewTarget);
    r.setReportName(reportName);
    // The run refers to its report object weakly, so the two do not keep each other alive.
    // shared_from_this needs this object to be held by a shared_ptr already.
    r.setRptObject(shared_from_this());
    return r;
}

void ReportObject::printInNewPreview(const QString& reportName, const QString& fontName)
{
    clsReport& r = newPreviewRun(reportName);
    if (!fontName.isEmpty()) r.FontName(fontName);
    print_report(r);
}

clsReport& ReportObject::newRun()
{
    // Gives up this object's hold on its previous run, so a reference returned earlier may no
    // longer be valid.
    m_report = clsReport::create();
    return *m_report;
}

// ---- the engine ----

clsReport::clsReport() : m_buffer(BufferWidth, QLatin1Char(' '))
{
    // The printer is shared, so merely creating a run already changes its font; SetPageSize then
    // measures with that font.
    applyPrinterFont();
    SetPageSize();
}

clsReport::~clsReport()
{
    unloadPleaseWaitCounted();
    // Failures are caught step by step, because an exception leaving a destructor ends the program
    // and the later steps must still run.
    try {
        if (previewUsable()) m_preview->unload();
    } catch (...) {
        noteDrop(ReportDrop::Window, QStringLiteral("preview: ") + describe(std::current_exception()));
    }
    m_preview = nullptr;
    m_previewLife.reset();
    m_rptObject.reset();
    // A run released without its EndDoc still ends its document, so the job is not left open.
    if (m_docOpen && Printer::instance().documentOpen()) {
        try {
            Printer::instance().EndDoc();
        } catch (const AppError& error) {
            LogError::ReportError(error, QStringLiteral("The report could not be printed. "), Msg::Critical,
                                  m_reportName.isEmpty() ? TavrelGlobal::AppTitle : m_reportName);
        } catch (...) {
            noteDrop(ReportDrop::Window, QStringLiteral("printer document: ") + describe(std::current_exception()));
        }
    }
    // The flag is global: the end of this run clears a stop request for whichever run comes next.
    TavrelGlobal::gReportStop = false;
}

bool clsReport::previewUsable() const
{
    // The window can be destroyed independently of the run, leaving m_preview dangling. The life
    // token must therefore be tested before alive(), which touches the window itself.
    return m_preview && m_previewLife && *m_previewLife && m_preview->alive();
}

ReportPreview* clsReport::preview() const { return previewUsable() ? m_preview : nullptr; }

void clsReport::setBatch(bool batch)
{
    m_batch = batch;
    Printer& printer = Printer::instance();
    QString name;
    bool condense = false;
    if (g_batchChoice.usePerReportSettings) {
        // The settings are looked up under the report's name, so setReportName has to come before
        // setBatch here. Without a saved printer the current one is kept.
        name = Settings::GetSetting(SettingsApp, QStringLiteral("Printers"), m_reportName, printer.DeviceName());
        condense = Settings::GetSetting(SettingsApp, QStringLiteral("Fonts"), m_reportName, QStringLiteral("0"))
                   != QStringLiteral("0");
    } else {
        name = g_batchChoice.printerName;
        condense = g_batchChoice.condense;
    }
    setCondensePrint(condense);
    // A chosen printer that is not installed on this machine leaves the current one in use.
    if (printer.hasDevice(name)) setDevice(name);
}

void clsReport::setActivateList(bool on)
{
    m_activateList = on;
    if (on && previewUsable()) m_preview->setActivateList(true);
}

void clsReport::setCondensePrint(bool on)
{
    const bool was = m_condense;
    m_condense = on;
    if (on) {
        m_printerFontName = CondensedFont;
        m_printerFontSize = CondensedPoints;
    } else if (was) {
        // Back to the run's own font, so an unticked reprint is not left condensed.
        m_printerFontName = m_requestedFontName;
        m_printerFontSize = m_requestedFontSize;
    } else {
        // Switching off what was not on changes nothing, so the font and page length stay as they
        // are.
        return;
    }
    applyPrinterFont();
    SetPageSize();
}

void clsReport::setRptObject(const std::shared_ptr<ReportObject>& object) { m_rptObject = object; }

void clsReport::setTarget(qint16 target)
{
    m_target = target;
    if (target == PrinterTarget) {
        applyPrinterFont();
        if (m_capture) {
            for (int i = 0; i < TopMarginLines; ++i) emitLine(QString(), 0, QVariant());
            return;
        }
        Printer& printer = Printer::instance();
        // The name is given before the first line opens the document, so a printed run needs its
        // report name set before its target.
        if (!printer.documentOpen()) printer.setDocumentName(m_reportName);
        for (int i = 0; i < TopMarginLines; ++i) printer.EndLine();
        m_docOpen = true;
        m_pages = 1;
        // A printed run has no preview to watch; the please-wait window shows it is working.
        if (g_windows.showPleaseWait) g_windows.showPleaseWait(PleaseWaitCaption);
        return;
    }
    if (m_capture || previewUsable()) return;   // a re-run writes into the run's own preview
    // After a stop request no preview is made, and emitLine then discards the run's lines without
    // counting them as lost.
    if (TavrelGlobal::gReportStop) return;
    m_preview = g_windows.createPreview ? g_windows.createPreview() : nullptr;
    m_previewLife = m_preview ? m_preview->lifeToken() : nullptr;
    if (m_preview) {
        // Covers a name given before the target; one given later reaches the caption through
        // setReportName.
        if (!m_reportName.isEmpty()) m_preview->setCaption(m_reportName);
        if (m_activateList) m_preview->setActivateList(true);
    }
    m_pages = 1;
    if (g_windows.showPleaseWait) g_windows.showPleaseWait(PleaseWaitCaption);
}

void clsReport::setReportName(const QString& name)
{
    m_reportName = name;
    if (m_target != PrinterTarget && previewUsable()) m_preview->setCaption(name);
}

void clsReport::setDevice(const QString& deviceName)
{
    if (!Printer::instance().setDevice(deviceName)) return;
    m_device = deviceName;
    // Another printer may have a different page height and text height, so the lines per page are
    // worked out again.
    SetPageSize();
}

// A font the printer or the preview refuses leaves the one in use: the report goes on.
void clsReport::FontName(const QString& name)
{
    try {
        if (toPrinter()) {
            m_printerFontName = name;
            m_requestedFontName = name;
            applyPrinterFont();
        } else if (previewUsable()) {
            m_preview->setListFontName(name);
        }
    } catch (...) {
        noteDrop(ReportDrop::Font, QStringLiteral("font %1: %2").arg(name, describe(std::current_exception())));
    }
}

void clsReport::FontSize(double points)
{
    try {
        if (toPrinter()) {
            m_requestedFontSize = points;
            // While condensed, the size is only remembered: after FontSize(12) printing stays at
            // 7.5 points, and setCondensePrint(false) brings in the 12.
            if (!m_condense) m_printerFontSize = points;
            applyPrinterFont();
        } else if (previewUsable()) {
            // The preview list is set to 10 whatever size was asked for.
            m_preview->setListFontSize(10);
        }
    } catch (...) {
        noteDrop(ReportDrop::Font,
                 QStringLiteral("font size %1: %2").arg(points).arg(describe(std::current_exception())));
    }
    SetPageSize();
}

void clsReport::FontBold(bool bold)
{
    if (toPrinter()) {
        m_printerBold = bold;
        applyPrinterFont();
    } else if (previewUsable()) {
        m_preview->setListFontBold(bold);
    }
}

void clsReport::FontUnderline(bool underline)
{
    if (toPrinter()) {
        m_printerUnderline = underline;
        applyPrinterFont();
    } else if (previewUsable()) {
        m_preview->setListFontUnderline(underline);
    }
}

void clsReport::NewPage()
{
    // The increment sits inside the condition, after the capture test and before the hook test:
    // pages are counted even with no please-wait window installed, but not while capturing.
    // setTarget starts at 1, so the first NewPage makes it 2.
    if (!m_capture && ++m_pages % ProgressPages == 0 && g_windows.showPleaseWait)
        g_windows.showPleaseWait(QStringLiteral("%1  page %2").arg(PleaseWaitCaption).arg(m_pages));
    if (!toPrinter()) {
        // A preview is one continuous list, so a page change is just a blank line.
        emitLine(QString(), 0, QVariant());
        return;
    }
    if (m_capture) {
        // The marker takes a place in the captured list, so it counts in the line positions that
        // keys refer to.
        m_captured.append(PageBreak);
    } else {
        applyPrinterFont();
        Printer::instance().NewPage();
        m_docOpen = true;
    }
    for (int i = 0; i < TopMarginLines; ++i) emitLine(QString(), 0, QVariant());
}

void clsReport::EndDoc()
{
    if (!toPrinter()) {
        unloadPleaseWait();
        return;
    }
    if (m_capture) return;
    // Cleared before the printer is called, so that if EndDoc throws, the destructor does not try
    // to end the same document again.
    m_docOpen = false;
    unloadPleaseWait();
    Printer::instance().EndDoc();
}

void clsReport::AbandonDoc()
{
    resetLine();
    // The printer is asked as well as the flag, because a failed EndDoc has already cleared
    // m_docOpen while the document may still be open.
    const bool open = m_docOpen || (toPrinter() && !m_capture && Printer::instance().documentOpen());
    m_docOpen = false;
    if (open) Printer::instance().KillDoc();
}

void clsReport::resetLine()
{
    m_column = 1;
    blankBuffer();
    m_lineKey = QVariant();
}

void clsReport::blankBuffer()
{
    // Only what a line wrote is blanked again: most lines are far shorter than the buffer.
    static const QString blanks(BufferWidth, QLatin1Char(' '));
    // Everything from m_used onwards is blank already, so code that writes to the buffer must
    // raise m_used or its text will leak into later lines. data() detaches the buffer first if a
    // line handed out earlier still shares it.
    if (m_used > 0) std::copy_n(blanks.constData(), m_used, m_buffer.data());
    m_used = 0;
}

QString clsReport::itemText(const QVariant& item)
{
    if (item.isNull() || !item.isValid()) return QString();
    // Currency is the program's own type and has no fixed type id for the switch below, so it is
    // compared by meta type.
    if (item.metaType() == QMetaType::fromType<Currency>())
        return item.value<Currency>().toString();
    switch (item.typeId()) {
    case QMetaType::QString: return item.toString();
    case QMetaType::Bool: return item.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as 0.3.
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(item.toDouble(), 'g', 15);
    case QMetaType::QDate: return item.toDate().toString(QStringLiteral("M/d/yyyy"));
    case QMetaType::QDateTime: return item.toDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
    default: return item.toString();
    }
}

// Items follow one another from the current column, and a "tab(n)" item moves it. "tab(5)",
// "Total", "tab(20)", 7 puts "Total" in columns 5 to 9 and "7" in column 20.
void clsReport::SendItems(const QVariantList& items, const QVariant& key)
{
    startSend(key);
    for (const QVariant& item : items) putText(itemText(item));
    finishSend();
}

void clsReport::Send(const QString& text)
{
    startSend(QVariant());
    putText(text);
    finishSend();
}

void clsReport::startSend(const QVariant& key)
{
    // Attaching waits for the first send because the report object may be set after the target, as
    // newPreviewRun does.
    if (m_firstSend) {
        if (m_target != PrinterTarget && previewUsable())
            m_preview->attach(m_rptObject.lock(), weak_from_this().lock());
        m_firstSend = false;
    }
    // Column 1 means a new line. After a send that ended in ";" the column is further right, so
    // the text and key gathered so far are kept.
    if (m_column == 1) {
        blankBuffer();
        if (m_lineKey.isValid()) m_lineKey.clear();
    }
    if (!key.isNull()) m_lineKey = key;
}

void clsReport::putText(const QString& text)
{
    // Any text that begins this way is taken as a move and not printed, whatever follows the
    // number. Moving back is allowed, and later text then overwrites what stands there.
    if (text.startsWith(QLatin1String("tab("), Qt::CaseInsensitive)) {
        m_column = leadingNumber(text.mid(4));
        return;
    }
    if (text.isEmpty()) return;
    if (m_column >= 1 && m_column <= BufferWidth) {
        // Columns count from 1 and the buffer from 0. Text running past the right edge is cut, and
        // replacing equal lengths keeps the buffer at its fixed width.
        const qsizetype room = std::min<qsizetype>(text.size(), BufferWidth - m_column + 1);
        m_buffer.replace(m_column - 1, room, text.constData(), room);
        m_used = std::max<qsizetype>(m_used, m_column - 1 + room);
    }
    // The column advances by the full length even when the text was cut or not written at all.
    m_column += int(text.size());
}

void clsReport::finishSend()
{
    const qsizetype shown = trimmedLength(m_buffer, m_used);
    // A last visible ";" holds the line open. Send("Total:;") fills columns 1 to 7, blanks the
    // seventh and steps back to it, so the next send continues right after the colon.
    if (shown > 0 && m_buffer.at(shown - 1) == QLatin1Char(';')) {
        m_buffer[shown - 1] = QLatin1Char(' ');
        m_column -= 1;
        return;
    }
    // Reset before emitLine, which can throw on a printer error; the next send then starts a fresh
    // line.
    m_column = 1;
    emitLine(m_buffer, shown, m_lineKey);
}

void clsReport::emitLine(const QString& line, qsizetype shown, const QVariant& key)
{
    if (m_capture) {
        // The position is the list's size before the append, so this must come first.
        if (key.isValid()) m_keyedLines.emplace_back(m_captured.size(), key);
        m_captured.append(line.left(shown));
        return;
    }
    if (toPrinter()) {
        // A printer that fails stops the run: the error reaches the run's edge and is reported.
        applyPrinterFont();
        Printer::instance().PrintLine(line.left(shown));
        m_docOpen = true;
        return;
    }
    // A line the preview cannot take is lost, and counted; the report goes on.
    try {
        // The preview receives the buffer at its full width, trailing blanks included, while print
        // and capture get the shortened line.
        if (previewUsable()) m_preview->addLine(line, key);
    } catch (...) {
        noteDrop(ReportDrop::Line, QStringLiteral("preview line: ") + describe(std::current_exception()));
    }
}

const QList<QVariant>& clsReport::capturedKeys() const
{
    // Rebuilt on each call, with an invalid entry for a line without a key: three lines with only
    // the second keyed give invalid, key, invalid. The next call overwrites the list behind the
    // returned reference.
    m_capturedKeys = QList<QVariant>(m_captured.size());
    for (const auto& [line, key] : m_keyedLines) m_capturedKeys[line] = key;
    return m_capturedKeys;
}

void clsReport::applyPrinterFont()
{
    // Other runs set fonts on the same printer, so this run's settings are applied again before it
    // prints or measures.
    Printer& printer = Printer::instance();
    printer.setFontName(m_printerFontName);
    printer.setFontSize(m_printerFontSize);
    printer.setFontBold(m_printerBold);
    printer.setFontUnderline(m_printerUnderline);
}

// A page length that cannot be computed leaves the one in use.
void clsReport::SetPageSize()
{
    try {
        // At 12 points the page length is fixed and nothing is measured.
        if (m_printerFontSize == 12.0) {
            m_pageSize = 66;
            return;
        }
        applyPrinterFont();
        const Printer& printer = Printer::instance();
        // The line height is rounded before dividing: a height of 240.4 on a page of 15840 counts
        // as 240 and gives 66 lines.
        const double height = std::nearbyint(printer.TextHeight(QStringLiteral("Text Height")));
        if (height <= 0) return;
        m_pageSize = qint16(std::nearbyint(std::clamp(printer.ScaleHeight() / height, -32768.0, 32767.0)));
    } catch (...) {
        noteDrop(ReportDrop::Font, QStringLiteral("page length: ") + describe(std::current_exception()));
    }
}

void clsReport::installWindows(ReportWindows windows) { g_windows = std::move(windows); }
const ReportWindows& clsReport::windows() { return g_windows; }
// setBatch reads the choice at the moment it is called, so a later change does not reach a run
// already set up.
void clsReport::setBatchChoice(const BatchPrinterChoice& choice) { g_batchChoice = choice; }
const BatchPrinterChoice& clsReport::batchChoice() { return g_batchChoice; }

void clsReport::noteDrop(ReportDrop kind, const QString& what)
{
    ++g_drops[int(kind)];
    qWarning("Report engine passed over: %s", qPrintable(what));
}
int clsReport::dropCount(ReportDrop kind) { return g_drops[int(kind)]; }
// RunReport works with the difference between two counts, so a reset during a run would upset its
// tally of lost lines.
void clsReport::resetDropCounts() { std::fill(std::begin(g_drops), std::end(g_drops), 0); }

// ---- the run's edge ----

bool RunReport(const std::function<void()>& start, clsReport* report, const QString& title)
{
    // A guard object, so the depth falls again on every way out. It still counts while an error
    // message is open, which keeps waiting reopens back until that is closed.
    struct Depth {
        Depth() { ++g_runDepth; }
        ~Depth() { --g_runDepth; }
    } depth;
    const auto shownTitle = [&] {
        if (!title.isEmpty()) return title;
        if (report && !report->ReportName().isEmpty()) return report->ReportName();
        return TavrelGlobal::AppTitle;
    };
    // The document is abandoned and the please-wait window closed before the message appears.
    // Without a report pointer no document is abandoned here.
    auto fail = [&](const AppError& error) {
        if (report) {
            try {
                report->AbandonDoc();
            } catch (...) {
                clsReport::noteDrop(ReportDrop::Window, QStringLiteral("printer document: ")
                                                            + describe(std::current_exception()));
            }
        }
        unloadPleaseWaitCounted();
        LogError::ReportError(error, QStringLiteral("The report could not be finished. "), Msg::Critical,
                              shownTitle());
    };
    // The counter runs on across reports, so only the growth counts: 3 before and 5 after means 2
    // lines lost in this run.
    const int droppedBefore = clsReport::dropCount(ReportDrop::Line);
    try {
        start();
        // Lines the preview could not take make the report on screen incomplete: say so once.
        const int dropped = clsReport::dropCount(ReportDrop::Line) - droppedBefore;
        // Only the outermost run speaks up; its difference already includes the lines lost in
        // nested runs.
        if (dropped > 0 && g_runDepth == 1)
            LogError::ErrMsgBox(QStringLiteral("The preview could not show %1 line(s) of this report; "
                                               "it is incomplete.").arg(dropped),
                                Msg::Exclamation, shownTitle());
        return true;
    } catch (const AppError& error) {
        // Kept apart from the general handlers so that the error's own number and text reach the
        // message.
        fail(error);
    } catch (const std::exception& error) {
        fail(AppError(JetError::InternalError, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        fail(AppError(JetError::InternalError, QStringLiteral("Internal error")));
    }
    return false;
}

bool reportRunning() { return g_runDepth > 0; }

// ---- recording windows for tests ----

QStringList RecordingPreview::text() const
{
    QStringList out;
    for (const QString& line : lines) out.append(rtrimmed(line));
    return out;
}

void RecordingPreview::close()
{
    // The run is told to let go of the report object before the preview's own hold on it is
    // dropped.
    if (ctlObject) ctlObject->dropRptObject();
    rptObject.reset();
    unloadPleaseWait();
    // Moved to a local first, so ctlObject is already empty if the run's destructor calls back
    // into this preview. A second close then finds nothing left to release.
    std::shared_ptr<clsReport> last = std::move(ctlObject);
    last.reset();
    unloaded = true;
}

RecordingReportWindows::RecordingReportWindows() : m_previous(clsReport::windows())
{
    ReportWindows windows;
    // The hooks capture this object, so it must live as long as they are installed. Each preview
    // has its own allocation, which keeps the returned pointer valid as the list grows.
    windows.createPreview = [this]() -> ReportPreview* {
        previews.push_back(std::make_unique<RecordingPreview>());
        return previews.back().get();
    };
    windows.showPleaseWait = [this](const QString& caption) {
        pleaseWaitShown.append(caption);
        pleaseWaitVisible = true;
    };
    windows.unloadPleaseWait = [this] {
        // The engine may ask for the unload several times in one run; only one that hides a
        // visible window is counted.
        if (pleaseWaitVisible) ++pleaseWaitUnloads;
        pleaseWaitVisible = false;
    };
    clsReport::installWindows(std::move(windows));
}

RecordingReportWindows::~RecordingReportWindows()
{
    // Runs still held by the previews end while the recording windows are still installed.
    for (auto& preview : previews) preview->close();
    clsReport::installWindows(m_previous);
}
