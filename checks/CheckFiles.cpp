/*
 * Turns checks into the fixed-length records of a blank-check file. A table for each layout holds
 * the field positions, and each record starts as a copy of the one written before it, so m_last
 * links one call to the next. The calls run in order: open(), then write() for each page in number
 * order, then finish() to give the file its name or discard() to drop the records.
 */
#include "checks/CheckFiles.h"
#include "core/MoneyText.h"
#include "core/DorvGlobal.h"
#include "platform/VbRuntime.h"
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace CheckFiles {

namespace {

const QString& kAmount = MoneyText::Grouped7;

QString amountText(const std::optional<Currency>& amount, const QString& picture, int width)
{
    return MoneyText::padded(amount, picture, width);   // too wide: blanks
}

// Field positions of one layout, counted from 1 as the record tables count them.
struct Layout {
    int length, lines, stubStart, stubLength;
    int dateWidth; QString datePicture;
    int amountPos, amountWidth; QString amountPicture;
    int namePos, nameWidth;
    int descWidth, stubDateWidth, grossOffset;
    QString stubDatePicture;
};

const Layout kV1{1100, 10, 230, 84, 8, QStringLiteral("mm/dd/yy"), 34, 11, kAmount, 55, 35, 35, 8, 52,
                 QStringLiteral("mm/dd/yy")};
const Layout kV2{2000, 20, 399, 80, 11, QStringLiteral("mm/dd/yyyy"), 37, 14, QStringLiteral("###,###,##0.00"), 51, 48, 29, 9,
                 47, QStringLiteral("mm/dd/yyyy")};

const Layout& layout(CheckFormat format) { return format == CheckFormat::BlankchkV2 ? kV2 : kV1; }

}  // namespace

// Must agree with the lines of the layout: the check run fills stubs up to this count, and
// record() drops lines beyond its own. Continuous checks get 10 as well.
int linesPerCheck(CheckFormat format) { return format == CheckFormat::BlankchkV2 ? 20 : 10; }

CheckFileWriter::CheckFileWriter(CheckFormat format)
    : m_format(format), m_file(layout(format).length), m_last(layout(format).length, '\0')
{
}

QString CheckFileWriter::fileName(CheckFormat format)
{
    return format == CheckFormat::BlankchkV2 ? QStringLiteral("laser.bc4") : QStringLiteral("laser.chk");
}

int CheckFileWriter::recordLength(CheckFormat format) { return layout(format).length; }

void CheckFileWriter::open(const QString& path)
{
    m_path = path;
    // The order matters: the named file is emptied and closed first, so m_file is left open on the
    // part file for the records.
    for (const QString& file : {path, partPath()}) {
        if (!m_file.open(file, FixedRecordFile::Mode::Truncate))
            throw AppError(FileError::PathFileAccess,
                           QStringLiteral("The check file '%1' cannot be written: %2").arg(file, m_file.errorString()));
        // Payees and amounts: nobody but the owner reads them.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file == path) m_file.close();
    }
    m_last.fill('\0');
}

QByteArray CheckFileWriter::record(const Check& check)
{
    const Layout& l = layout(m_format);
    // The copy is changed here, not m_last; write() stores it, so calling record() alone does not
    // alter the next record.
    QByteArray r = m_last;
    setRecordText(r, 1, 8, QStringLiteral("APCHECKS"));
    setRecordText(r, 9, 2, Vb::Format(check.company, QStringLiteral("00")));
    setRecordText(r, 11, 3, Vb::Format(check.department, QStringLiteral("000")));
    setRecordText(r, 17, 1, check.isVoid ? QStringLiteral("V") : QStringLiteral(" "));
    if (!check.isVoid) {
        setRecordText(r, 18, 8, Vb::Format(check.number, QStringLiteral("000000")));
        setRecordText(r, 26, l.dateWidth, Vb::Format(check.date, l.datePicture));
        setRecordText(r, l.amountPos, l.amountWidth, amountText(check.netTotal, l.amountPicture, l.amountWidth));
    }
    setRecordText(r, l.namePos, l.nameWidth, check.name);
    for (int i = 0; i < 3; ++i) setRecordText(r, l.namePos + (i + 1) * l.nameWidth, l.nameWidth, check.address[size_t(i)]);
    setRecordText(r, l.namePos + 4 * l.nameWidth, l.nameWidth, QString());
    // Clears the whole stub area, because the copy still holds the previous check's lines and this
    // check may have fewer.
    r.replace(l.stubStart - 1, l.lines * l.stubLength, QByteArray(l.lines * l.stubLength, '\0'));
    for (int i = 0; i < l.lines && i < int(check.stub.size()); ++i) {
        const StubLine& s = check.stub[size_t(i)];
        // In the first layout the third line (i = 2) starts at 230 + 2 * 84 = 398.
        const int p = l.stubStart + i * l.stubLength;
        setRecordText(r, p, 8, s.invoiceNumber);
        setRecordText(r, p + 8, l.stubDateWidth, Vb::Format(s.date, l.stubDatePicture));
        setRecordText(r, p + 8 + l.stubDateWidth, l.descWidth, s.description);
        setRecordText(r, p + l.grossOffset - 1, 11, amountText(s.gross, kAmount, 11));
        setRecordText(r, p + l.grossOffset + 10, 11, amountText(s.discount, kAmount, 11));
        setRecordText(r, p + l.grossOffset + 21, 11, amountText(s.net, kAmount, 11));
    }
    return r;
}

void CheckFileWriter::write(const Check& check)
{
    m_last = record(check);
    m_file.append(m_last);
}

void CheckFileWriter::finish()
{
    m_file.close();
    // rename() replaces the emptied file in one step.
    if (std::rename(QFile::encodeName(partPath()).constData(), QFile::encodeName(m_path).constData()) != 0)
        throw AppError(FileError::PathFileAccess,
                       QStringLiteral("The check file '%1' cannot be written: %2")
                           .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
}

void CheckFileWriter::discard()
{
    m_file.close();
    // Without a path open() was not called, and partPath() would be a bare ".part" in the current
    // folder.
    if (!m_path.isEmpty()) QFile::remove(partPath());
}

}  // namespace CheckFiles
