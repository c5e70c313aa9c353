/*
 * Prints text reports line by line, placing text in twips and writing each document as a PDF
 * through QPrinter and QPainter. Print, Tab, EndLine and NewPage open a document on first use and
 * share its position, font and open-line flag in State; EndDoc finishes it and KillDoc throws it
 * away. For the PDF device the file is renamed into place at the end; for an installed printer the
 * spooled PDF goes to CUPS as one job. Failures to start, turn a page or finish are thrown as
 * AppError.
 */
#include "platform/Printer.h"
#include "platform/StatusLine.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cmath>
#include <utility>
#include <cups/cups.h>

const QString Printer::PdfDeviceName = QStringLiteral("Tavrel PDF");

namespace {
constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;
// Print adds this when it draws; x itself is 0 at the margin, so tab columns count from the margin
// and not from the paper's edge.
constexpr double LeftMarginTwips = 360.0;   // a quarter of an inch
// The PDF device's paper: fanfold computer paper, 66 lines of 12 points by 132 columns at ten
// characters to the inch, the size the reports are laid out for.
constexpr double FanfoldWidthInches = 14.875;
// 11 inches are 15840 twips; a 12-point line takes 240, so exactly 66 lines fit.
constexpr double FanfoldHeightInches = 11.0;

QPageSize fanfoldPage()
{
    return QPageSize(QSizeF(FanfoldWidthInches, FanfoldHeightInches), QPageSize::Inch,
                     QStringLiteral("Fanfold 14 7/8 x 11 in"), QPageSize::ExactMatch);
}

// The size a document on an installed printer is laid out on: the printer's default paper.
QPageSize printerPage(const QString& device)
{
    const QPageSize size = QPrinterInfo::printerInfo(device).defaultPageSize();
    // A printer that is unknown or reports no usable default size is laid out as Letter, so the
    // page height is above zero.
    return size.isValid() && size.size(QPageSize::Point).height() > 0 ? size : QPageSize(QPageSize::Letter);
}

// A print queue that cannot take a job now: the reason in the user's words, empty when it can.
QString queueRefusal(const QString& device)
{
    const QByteArray name = device.toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return QStringLiteral("The printer \"%1\" is no longer installed. Choose another printer and print "
                              "again.").arg(device);
    // cupsGetOption gives null for an option the queue does not report; a missing value counts as
    // no objection.
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    QString reason;
    if (accepting && qstrcmp(accepting, "false") == 0)
        reason = QStringLiteral("The printer \"%1\" is not accepting print jobs.").arg(device);
    else if (state && qstrcmp(state, "5") == 0)
        reason = QStringLiteral("The printer \"%1\" is stopped.").arg(device);
    // accepting and state point into dest, so it is freed only after both have been compared.
    cupsFreeDests(1, dest);
    return reason;
}

QString cleanFileName(const QString& name)
{
    // Letters and digits of any script stay, as do blanks, hyphens and underscores: "Q1/2: list"
    // becomes "Q1_2_ list". A name that is empty or all blanks becomes "Report".
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                   ? c : QLatin1Char('_');
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("Report") : out;
}
}  // namespace

// The device, font and paper settings outlive a document. The fields from printer to lineOpen
// belong to the open one, and a non-null painter is the sign that a document is open.
struct Printer::State {
    QString current;
    bool testMode = false;
    QStringList testDevices;
    QString pdfFolder;
    QString docName;
    QString lastPdf;
    int lastJob = 0;

    QString fontName = QStringLiteral("Courier New");
    double fontSize = 12.0;
    bool bold = false;
    bool underline = false;
    int paperSize = 0;

    // The open document.
    std::unique_ptr<QPrinter> printer;
    // Declared after printer so that it is destroyed first: a QPainter has to end before the
    // device it paints on goes away.
    std::unique_ptr<QPainter> painter;
    QString docFile;            // the PDF being written, empty for a real printer
    QString docPart;            // where it is written until it is whole
    std::unique_ptr<QTemporaryFile> spoolFile;   // a real printer's job until it is handed over
    // Taken when the document begins, so a setDevice call while it is open does not send it to
    // another queue.
    QString queue;              // the print queue the document goes to, empty for the PDF device
    double pageHeight = 0;      // twips, of the device the document began on
    double x = 0;               // twips from the left margin
    double y = 0;               // twips from the top of the page
    bool lineOpen = false;      // something was printed or tabbed on the current line

    QStringList* transcript = nullptr;
    QString transcriptLine;

    QStringList installed() const
    {
        return testMode ? testDevices : QPrinterInfo::availablePrinterNames();
    }
    bool writesPdf(const QString& device) const
    {
        // With test printers set every device writes a PDF, so beginDocument does not ask CUPS
        // about names that exist only in the test.
        return device == PdfDeviceName || testMode;
    }
    QFont font() const
    {
        QFont f(fontName);
        // Where the named font is missing, the hint asks Qt for a fixed-pitch substitute, which
        // column layout relies on.
        f.setStyleHint(QFont::TypeWriter);
        f.setPointSizeF(fontSize);
        f.setBold(bold);
        f.setUnderline(underline);
        return f;
    }
    // Line height in twips comes from the font size alone, not from font metrics, so the number of
    // lines to a page does not vary with the font: 12 points give 240.
    double pitch() const { return fontSize * TwipsPerPoint; }
    QPageSize pageOf(const QString& device) const
    {
        // A chosen paper size wins over the device's own, for the PDF device too. Legal is 1008
        // points or 20160 twips high, which takes 84 lines of 12 points.
        if (paperSize == 1) return QPageSize(QPageSize::Letter);
        if (paperSize == 5) return QPageSize(QPageSize::Legal);
        return writesPdf(device) ? fanfoldPage() : printerPage(device);
    }
    double pageHeightOf(const QString& device) const
    {
        return pageOf(device).size(QPageSize::Point).height() * TwipsPerPoint;
    }
    double pageWidthOf(const QString& device) const
    {
        return pageOf(device).size(QPageSize::Point).width() * TwipsPerPoint;
    }
    // Both conversions read the resolution of the open printer, so they need a document begun
    // first. At 1200 dots to the inch, 360 twips are 300 dots.
    double toDevice(double twips) const { return twips * printer->resolution() / TwipsPerInch; }
    double toTwips(double device) const { return device * TwipsPerInch / printer->resolution(); }

    QString newPdfPath() const
    {
        const QString folder = pdfFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Tavrel")
            : pdfFolder;
        QDir().mkpath(folder);
        QString base = cleanFileName(docName);
        // Test printers share one folder, so the device name goes in front to tell their files
        // apart.
        if (testMode && current != PdfDeviceName) base = cleanFileName(current) + QLatin1Char(' ') + base;
        const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
        QString path = QDir(folder).filePath(base + QLatin1Char(' ') + stamp + QStringLiteral(".pdf"));
        // The .part name is tested as well, so a document still being written is not overwritten.
        // The first clash adds (2), the next (3).
        for (int n = 2; QFile::exists(path) || QFile::exists(path + QStringLiteral(".part")); ++n)
            path = QDir(folder).filePath(QStringLiteral("%1 %2 (%3).pdf").arg(base, stamp).arg(n));
        return path;
    }

    // A document for an installed printer is written into a spool file first and handed to the
    // print queue as one job at its end, so a queue that refuses it is known and reported; one
    // that is gone or refuses jobs is found before anything is printed.
    void beginDocument()
    {
        if (painter) return;
        const bool pdf = writesPdf(current);
        if (!pdf) {
            const QString refusal = queueRefusal(current);
            if (!refusal.isEmpty()) throw AppError(JetError::PrinterError, refusal);
        }
        // Everything is built in locals and moved into the members after the painter has begun; a
        // throw on the way leaves no half-open document, and the spool file goes with its owner.
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QString file;
        std::unique_ptr<QTemporaryFile> spool;
        if (pdf) {
            file = newPdfPath();
        } else {
            spool = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tavrel-print-XXXXXX.pdf")));
            if (!spool->open())
                throw AppError(JetError::PrinterError, QStringLiteral("Printer error: no spool file for %1: %2")
                                                 .arg(current, spool->errorString()));
            file = spool->fileName();
            // Closing keeps the file on disk under its unique name, for QPrinter to write to by
            // name; it is deleted when the QTemporaryFile is destroyed.
            spool->close();
        }
        p->setOutputFormat(QPrinter::PdfFormat);
        // A PDF takes its name only when it is whole, so a program killed while printing leaves
        // no PDF that looks finished.
        const QString part = pdf ? file + QStringLiteral(".part") : file;
        p->setOutputFileName(part);
        p->setPageSize(pageOf(current));
        // Puts the origin at the corner of the paper, so the left margin is the one Print adds and
        // y counts from the top edge.
        p->setFullPage(true);
        p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        p->setDocName(docName.isEmpty() ? QStringLiteral("Tavrel") : docName);
        p->setCreator(QStringLiteral("Tavrel"));
        auto painterOnIt = std::make_unique<QPainter>();
        if (!painterOnIt->begin(p.get()))
            throw AppError(JetError::PrinterError, QStringLiteral("Printer error: cannot start a document on %1").arg(current));
        printer = std::move(p);
        painter = std::move(painterOnIt);
        docFile = pdf ? file : QString();
        docPart = pdf ? part : QString();
        spoolFile = std::move(spool);
        queue = pdf ? QString() : current;
        pageHeight = pageHeightOf(current);
        x = 0;
        y = 0;
        lineOpen = false;
    }

    // A line that would run past the bottom of the page goes on the next one.
    void startLine()
    {
        if (lineOpen) return;
        if (y > 0 && y + pitch() > pageHeight + 0.5) ejectPage();
        lineOpen = true;
    }

    void ejectPage()
    {
        if (!printer->newPage())
            throw AppError(JetError::PrinterError, QStringLiteral("Printer error: cannot start a new page"));
        y = 0;
        x = 0;
        // A page break is an entry of its own in the transcript, between the lines of the two
        // pages.
        if (transcript) transcript->append(QStringLiteral("\f"));
    }

    double charWidth() const
    {
        // Measured for the printer and not the screen, so the width is in device dots and toTwips
        // applies. Tab columns are as wide as a blank in the current font.
        const QFontMetricsF fm(font(), printer.get());
        return toTwips(fm.horizontalAdvance(QLatin1Char(' ')));
    }

    void finishTranscriptLine()
    {
        if (!transcript) return;
        // Trailing blanks, such as those Tab pads with, are cut, so a line compares by its visible
        // text.
        QString line = transcriptLine;
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        transcript->append(line);
        transcriptLine.clear();
    }

    // Does nothing when no document is open. The members are cleared before anything here can
    // throw on a failed end, rename or submit, so the next Print can begin a new document after a
    // failure.
    void closeDocument(bool keep)
    {
        if (!painter) return;
        if (lineOpen && transcript) finishTranscriptLine();
        if (!keep) printer->abort();
        // end() has to come before the printer is released, as it is what completes the PDF; its
        // result decides below whether the file is kept.
        const bool ended = painter->end();
        painter.reset();
        printer.reset();
        lineOpen = false;
        x = y = 0;
        const std::unique_ptr<QTemporaryFile> spool = std::move(spoolFile);   // removed on the way out
        const QString target = std::exchange(queue, QString());
        const QString part = std::exchange(docPart, QString());
        // A cancelled document returns quietly, while one that failed to end goes on to throw;
        // both lose their .part file. For a spooled job part is empty and the spool object removes
        // the file.
        if (!keep || !ended) {
            if (!part.isEmpty()) QFile::remove(part);
            docFile.clear();
            if (!keep) return;
        }
        if (!ended) throw AppError(JetError::PrinterError, QStringLiteral("Printer error: the document could not be finished"));
        const QString written = std::exchange(docFile, QString());
        if (!written.isEmpty()) {
            // QFile::rename does not replace an existing file, so a name taken in the meantime is
            // reported here and lastPdf keeps its earlier value.
            if (!QFile::rename(part, written))
                throw AppError(JetError::PrinterError, QStringLiteral("Printer error: the PDF file '%1' could not be written").arg(written));
            lastPdf = written;
        }
        if (spool) {
            submit(target, spool->fileName());
            StatusLine::show(QStringLiteral("Printed on %1 (job %2).").arg(target).arg(lastJob));
        } else if (!written.isEmpty()) {
            // The PDF device has no queue to look at: say where the file went.
            StatusLine::show(QStringLiteral("Printed to %1").arg(QDir::toNativeSeparators(written)));
        }
    }

    void submit(const QString& device, const QString& file)
    {
        const QByteArray name = device.toLocal8Bit();
        const QByteArray path = QFile::encodeName(file);
        const QByteArray title = (docName.isEmpty() ? QStringLiteral("Tavrel") : docName).toLocal8Bit();
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.constData(), title.constData(), 0,
                                       nullptr);
        // CUPS returns 0 when it did not create a job; lastJob then keeps the number of the last
        // job that was accepted.
        if (job > 0) {
            lastJob = job;
            return;
        }
        // The queue may have stopped or gone since beginDocument looked, so it is asked again for
        // a plainer reason.
        QString reason = queueRefusal(device);
        if (reason.isEmpty())
            reason = QStringLiteral("The printer \"%1\" did not take the report: %2")
                         .arg(device, QString::fromLocal8Bit(cupsLastErrorString()));
        throw AppError(JetError::PrinterError, reason);
    }
};

Printer::Printer() : d(std::make_unique<State>())
{
    const QString system = QPrinterInfo::defaultPrinterName();
    // The system default is taken only if it is among the installed names; otherwise printing
    // starts on the PDF device, which is present on any system.
    d->current = (!system.isEmpty() && d->installed().contains(system)) ? system : PdfDeviceName;
}

Printer::~Printer() = default;

Printer& Printer::instance()
{
    static Printer printer;
    return printer;
}

QStringList Printer::deviceNames() const
{
    // The PDF device comes last and is there even with no printer installed. setDevice accepts
    // exactly these names, case included, and leaves the current device alone for others.
    QStringList names = d->installed();
    names.append(PdfDeviceName);
    return names;
}

bool Printer::hasDevice(const QString& name) const { return deviceNames().contains(name); }
QString Printer::DeviceName() const { return d->current; }

bool Printer::setDevice(const QString& name)
{
    if (!hasDevice(name)) return false;
    d->current = name;
    return true;
}

void Printer::setPdfFolder(const QString& folder) { d->pdfFolder = folder; }
QString Printer::pdfFolder() const
{
    return d->pdfFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Tavrel")
        : d->pdfFolder;
}
void Printer::setDocumentName(const QString& name) { d->docName = name; }
QString Printer::lastPdfFile() const { return d->lastPdf; }
int Printer::lastJobId() const { return d->lastJob; }

void Printer::setFontName(const QString& name) { d->fontName = name; }
QString Printer::FontName() const { return d->fontName; }
void Printer::setFontSize(double points)
{
    // Zero and negative sizes are ignored, so pitch() stays above zero and lines keep moving down
    // the page.
    if (points > 0) d->fontSize = points;
}
double Printer::FontSize() const { return d->fontSize; }
// Sizes other than 1 and 5 become 0, which pageOf reads as the device's own paper.
void Printer::setPaperSize(int size) { d->paperSize = size == 1 || size == 5 ? size : 0; }
int Printer::PaperSize() const { return d->paperSize; }
void Printer::setFontBold(bool bold) { d->bold = bold; }
bool Printer::FontBold() const { return d->bold; }
void Printer::setFontUnderline(bool underline) { d->underline = underline; }
bool Printer::FontUnderline() const { return d->underline; }

int Printer::ScaleHeight() const
{
    // An open document keeps the height it began with, even if the device or paper setting changes
    // before it ends.
    return int(std::lround(d->painter ? d->pageHeight : d->pageHeightOf(d->current)));
}

int Printer::ScaleWidth() const
{
    return int(std::lround(d->pageWidthOf(d->current) - LeftMarginTwips));
}

double Printer::TextHeight(const QString& text) const
{
    // An empty text counts as one line; "a\nb" at 12 points gives 2 x 240 = 480 twips.
    return d->pitch() * double(text.count(QLatin1Char('\n')) + 1);
}

double Printer::CurrentY() const { return d->y; }

void Printer::Print(const QString& text)
{
    d->beginDocument();
    d->startLine();
    // Empty text draws nothing, but by now the document and the line are open, so a page turn that
    // was due has happened.
    if (text.isEmpty()) return;
    const QFont font = d->font();
    d->painter->setFont(font);
    const QFontMetricsF fm(font, d->printer.get());
    // drawText places the baseline, while y is the top of the line, so the ascent is added. It is
    // already in device dots, as the metrics were made for the printer.
    d->painter->drawText(QPointF(d->toDevice(LeftMarginTwips + d->x), d->toDevice(d->y) + fm.ascent()), text);
    d->x += d->toTwips(fm.horizontalAdvance(text));
    d->transcriptLine += text;
}

void Printer::Tab(int column)
{
    d->beginDocument();
    d->startLine();
    const double width = d->charWidth();
    const double target = std::max(0, column - 1) * width;
    // Text already past the column sends the tab to the next line, which may turn the page. With
    // 144-twip blanks Tab(10) aims at 9 x 144 = 1296: from x = 1000 it moves right, from x = 1500
    // it starts a new line. Columns below 1 count as 1.
    if (d->x > target + 0.5) {
        EndLine();
        d->startLine();
    }
    d->x = target;
    const int cells = std::max(0, column - 1);
    // Pads the transcript by characters, so Tab(10) puts the next text after nine cells, whatever
    // the measured width on paper.
    if (d->transcriptLine.size() < cells) d->transcriptLine = d->transcriptLine.leftJustified(cells, QLatin1Char(' '));
}

void Printer::EndLine()
{
    d->beginDocument();
    // Opens the line even when nothing was printed on it, so blank lines also turn the page when
    // they no longer fit.
    d->startLine();
    d->finishTranscriptLine();
    // Moves down by the font size in force now, not the largest used on the line; a size change
    // before EndLine changes the spacing.
    d->y += d->pitch();
    d->x = 0;
    d->lineOpen = false;
}

void Printer::NewPage()
{
    // Called with no document open, this begins one and leaves its first page blank.
    d->beginDocument();
    if (d->lineOpen) {
        d->finishTranscriptLine();
        d->lineOpen = false;
    }
    d->ejectPage();
}

void Printer::EndDoc() { d->closeDocument(true); }
void Printer::KillDoc() { d->closeDocument(false); }
bool Printer::documentOpen() const { return bool(d->painter); }

void Printer::setTranscript(QStringList* lines)
{
    // The list stays the caller's and must outlive its use here; nullptr stops recording. Text
    // collected for an unfinished line is dropped, so a new list starts clean.
    d->transcript = lines;
    d->transcriptLine.clear();
}

void Printer::setInstalledPrintersForTest(const QStringList& names)
{
    // An empty list goes back to the real printers. The current device is kept if the new set
    // still has it, otherwise the PDF device takes over.
    d->testMode = !names.isEmpty();
    d->testDevices = names;
    if (!hasDevice(d->current)) d->current = PdfDeviceName;
}
