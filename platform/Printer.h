#pragma once
// The program's one printer object: the installed printers (CUPS, through QPrinterInfo) and a
// PDF device that always exists and writes each document as a file into a folder. Output is
// line printing in the manner of a line printer: text at a column, continuing a line, new page,
// end of document. Sizes are in twips (1440 to the inch), as the reports compute with them.
//
// Lines are set at a pitch of the font's point size (12 points gives 6 lines to the inch), and
// every page is used from its top edge. The PDF device prints on 14 7/8 x 11 inch fanfold paper,
// so a 66-line page of 12 points fills it exactly and 132 columns at ten to the inch fit; an
// installed printer prints on its own default paper. Text starts a quarter of an inch from the
// left edge of the paper.
//
// A document for an installed printer goes to its print queue as one job at EndDoc. A queue that
// is gone, refuses jobs or is stopped raises AppError 482 with the reason when the document
// begins, and one that refuses the job when EndDoc hands it over; either way nothing is left
// open, and the next document starts afresh.
#include <QString>
#include <QStringList>
#include <memory>

class Printer {
public:
    // The PDF device's name in the list of devices.
    static const QString PdfDeviceName;

    static Printer& instance();

    // Installed printers in the system's order, then the PDF device.
    QStringList deviceNames() const;
    bool hasDevice(const QString& name) const;
    // The current printer: the system's default printer at start, else the PDF device.
    QString DeviceName() const;
    // Makes the named device current; false (and the current one stays) when there is none.
    // A document already open goes on on the device it began on.
    bool setDevice(const QString& name);

    // Where the PDF device writes: ~/Documents/Tavrel unless set. Tests point it elsewhere.
    void setPdfFolder(const QString& folder);
    QString pdfFolder() const;
    // Name of the next document (a report name); the PDF file is named after it and the time.
    void setDocumentName(const QString& name);
    // The PDF file that the last EndDoc on a PDF device wrote; empty when none.
    QString lastPdfFile() const;
    // The print queue's number of the last job EndDoc handed to an installed printer; 0 when none.
    int lastJobId() const;

    // Printer font. A change applies from the next text printed.
    void setFontName(const QString& name);
    QString FontName() const;
    void setFontSize(double points);
    double FontSize() const;
    void setFontBold(bool bold);
    bool FontBold() const;
    void setFontUnderline(bool underline);
    bool FontUnderline() const;

    // Paper by the Windows numbers: 1 letter, 5 legal; 0 (the start) is each device's own paper.
    // It applies to the documents begun after it is set.
    void setPaperSize(int size);
    int PaperSize() const;

    // Height of the current device's page and width from the left margin, in twips.
    int ScaleHeight() const;
    int ScaleWidth() const;
    // Height of the text in the current font, in twips: one line pitch per line of text.
    double TextHeight(const QString& text) const;
    // Position of the next line from the top of the page, in twips.
    double CurrentY() const;

    // Prints at the current position and stays on the line (a following Print continues it).
    void Print(const QString& text);
    // Moves to the 1-based character column of the current font; past it, to that column of
    // the next line.
    void Tab(int column);
    // Finishes the current line; a page that is full goes out first.
    void EndLine();
    void PrintLine(const QString& text) { Print(text); EndLine(); }
    void NewPage();
    // Ends the document: the job goes to the printer, or the PDF file is written.
    void EndDoc();
    // Abandons the open document; nothing is printed or written.
    void KillDoc();
    bool documentOpen() const;

    // Tests: every finished line is also appended here (trailing blanks dropped, "\f" for a
    // new page); nullptr stops it.
    void setTranscript(QStringList* lines);
    // Tests: stands in for the installed printers; each of these names prints into a PDF file
    // in the PDF folder, as the PDF device does. An empty list restores the system's printers.
    void setInstalledPrintersForTest(const QStringList& names);

    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer();

private:
    Printer();
    struct State;
    std::unique_ptr<State> d;
};
