/*
 * Converts text between QString and Windows-1252 bytes, and reads and writes whole text files,
 * growing text files and files of numbered fixed-length records. Both directions of the conversion
 * rest on one array of 32 characters: decoding indexes a 256-entry table built from it, encoding
 * searches it. The whole-file functions report failure through their return value, while the write
 * methods of the two classes raise AppError through writeFailed. Each class owns one QFile that
 * must be opened before writing, and opening again first closes the file held so far.
 */
#include "platform/TextFiles.h"
#include "platform/Error.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// 0x80 to 0x9F are where Windows-1252 differs from Latin-1.
constexpr char16_t upperControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Runs at compile time. Byte 0x80 takes upperControls[0], which is 0x20AC, while byte 0x41 stays
// 0x41 because the code page agrees with Latin-1 there.
constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<size_t>(b)] = b >= 0x80 && b < 0xA0 ? upperControls[b - 0x80] : static_cast<char16_t>(b);
    return table;
}

constexpr std::array<char16_t, 256> cp1252 = makeTable();

// The reverse of the table: codes below 0x80 and from 0xA0 to 0xFF are their own byte, and the
// rest are searched among the 32 exceptions. 0x2122 sits at index 25 and so becomes byte 0x99.
char encode(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (upperControls[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

[[noreturn]] void writeFailed(const QFile& file)
{
    throw AppError(FileError::DeviceIO, QStringLiteral("Device I/O error (%1)").arg(file.fileName()));
}

// The last line gets its CR LF too, so lines appended later start on a line of their own. An empty
// list gives no bytes.
QByteArray linesText(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) bytes += toCp1252(line) + "\r\n";
    return bytes;
}

}  // namespace

QByteArray toCp1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Goes by code points, not UTF-16 units, so a character stored as a surrogate pair becomes one
    // "?" and not two.
    for (const char32_t u : text.toUcs4()) bytes.append(encode(u));
    return bytes;
}

QString fromCp1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    // The cast matters where char is signed: byte 0x80 would otherwise be a negative index.
    for (const char b : bytes) text.append(QChar(cp1252[static_cast<unsigned char>(b)]));
    return text;
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    // An empty name would otherwise match the folder itself, which exists.
    if (name.isEmpty()) return QString();
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
    // Hidden and system entries are asked for by flag because entryList leaves them out otherwise.
    QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(entries.begin(), entries.end());   // the same choice every time when several match
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return QString();
}

std::optional<QStringList> readTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll reports a failure only through error(), so without this test a partly read file
    // would pass for a complete one.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '\r' && bytes.at(i) != '\n') continue;
        lines << fromCp1252(bytes.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as a second line end and
        // add an empty line.
        if (bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    // Bytes after the last line end form a line; a file that closes with a line end adds nothing
    // here. An empty file gives an empty list, not nullopt.
    if (start < bytes.size()) lines << fromCp1252(bytes.mid(start));
    return lines;
}

bool writeTextLines(const QString& path, const QStringList& lines)
{
    // QSaveFile collects the bytes in a temporary file and puts it in place of the target at
    // commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = linesText(lines);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool appendTextLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray bytes = linesText(lines);
    // The flush brings a failure of the buffered write into the result, since closing in the
    // destructor reports nothing.
    return file.write(bytes) == bytes.size() && file.flush();
}

// ---------------------------------------------------------------------------------------------

TextFileWriter::~TextFileWriter()
{
    // Failures go unreported here; a caller that must know whether the last bytes were written
    // calls close() first.
    if (m_file.isOpen()) m_file.close();
}

bool TextFileWriter::open(const QString& path, Mode mode)
{
    if (m_file.isOpen()) m_file.close();
    m_file.setFileName(path);
    return m_file.open(mode == Mode::Append ? QIODevice::WriteOnly | QIODevice::Append
                                            : QIODevice::WriteOnly | QIODevice::Truncate);
}

void TextFileWriter::write(const QString& text)
{
    const QByteArray bytes = toCp1252(text);
    if (!m_file.isOpen() || m_file.write(bytes) != bytes.size()) writeFailed(m_file);
}

void TextFileWriter::writeLine(const QString& text)
{
    write(text + QStringLiteral("\r\n"));
}

void TextFileWriter::close()
{
    if (!m_file.isOpen()) return;
    // The flush result is kept so that the file is closed in either case before the error is
    // raised.
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed) writeFailed(m_file);
}

// ---------------------------------------------------------------------------------------------

FixedRecordFile::FixedRecordFile(int recordLength) : m_length(std::max(1, recordLength)) {}

FixedRecordFile::~FixedRecordFile()
{
    close();
}

bool FixedRecordFile::open(const QString& path, Mode mode)
{
    close();
    m_file.setFileName(path);
    switch (mode) {
    case Mode::Read:
        return m_file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly);
    case Mode::ReadWrite:
        // ExistingOnly keeps ReadWrite from creating a missing file, which is what sets this mode
        // apart from the next.
        return m_file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    case Mode::ReadWriteCreate:
        return m_file.open(QIODevice::ReadWrite);
    case Mode::Truncate:
        return m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
    }
    return false;
}

void FixedRecordFile::close()
{
    if (m_file.isOpen()) m_file.close();
}

qint64 FixedRecordFile::recordCount() const
{
    // The constructor keeps m_length at 1 or more, so the division is defined. With records of 100
    // bytes, a file of 250 bytes holds 2.
    return m_file.isOpen() ? m_file.size() / m_length : 0;
}

std::optional<QByteArray> FixedRecordFile::read(qint64 n)
{
    if (n < 1) throw AppError(FileError::BadRecordNumber, QStringLiteral("Bad record number"));
    if (!m_file.isOpen() || !m_file.seek((n - 1) * m_length)) return std::nullopt;
    QByteArray record = m_file.read(m_length);
    // A read past the end, or of a partial last record, comes back short and counts as no record.
    if (record.size() != m_length) return std::nullopt;
    return record;
}

void FixedRecordFile::write(qint64 n, const QByteArray& record)
{
    if (n < 1) throw AppError(FileError::BadRecordNumber, QStringLiteral("Bad record number"));
    QByteArray bytes = record.left(m_length);
    bytes.append(QByteArray(m_length - bytes.size(), '\0'));
    if (!m_file.isOpen()) writeFailed(m_file);
    const qint64 at = (n - 1) * m_length;
    // A gap before the record is zero bytes, the same as a record never written.
    if (m_file.size() < at && !m_file.resize(at)) writeFailed(m_file);
    if (!m_file.seek(at) || m_file.write(bytes) != bytes.size() || !m_file.flush()) writeFailed(m_file);
}

void FixedRecordFile::append(const QByteArray& record)
{
    // With 250 bytes and a record length of 100 the count is 2, so record 3 goes to byte 200, over
    // the 50 leftover bytes.
    write(recordCount() + 1, record);
}

// ---------------------------------------------------------------------------------------------

QString recordText(const QByteArray& record, int position, int width)
{
    if (position < 1 || width <= 0) return QString();
    return fromCp1252(record.mid(position - 1, width));
}

void setRecordText(QByteArray& record, int position, int width, const QString& text)
{
    if (position < 1 || width <= 0) return;
    // One character is one byte after the conversion, so cutting bytes to the width never splits a
    // character.
    QByteArray field = toCp1252(text).left(width);
    field.append(QByteArray(width - field.size(), ' '));
    const qsizetype end = qsizetype(position - 1) + width;
    // A record that ends before the field does is lengthened first, so the replacement below swaps
    // exactly width bytes and later fields keep their positions.
    if (record.size() < end) record.append(QByteArray(end - record.size(), '\0'));
    record.replace(position - 1, width, field);
}

double recordDouble(const QByteArray& record, int position)
{
    // All eight bytes must lie inside the record; otherwise the value is 0.
    if (position < 1 || record.size() < qsizetype(position - 1) + 8) return 0;
    const quint64 bits = qFromLittleEndian<quint64>(record.constData() + position - 1);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
