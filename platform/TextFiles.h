#pragma once
// Files as the Windows program wrote them: one byte per character in Windows-1252, lines
// ended by CR LF, and files of fixed-length records addressed by number.
#include "platform/Error.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

// Windows-1252 by our own table. Characters the code page lacks become "?"; the five bytes
// it leaves undefined read as the control characters of the same number, so bytes survive a
// round trip.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);

// The real path of the entry of folder whose name equals name without regard to case
// (an exact match wins), or an empty text when there is none.
QString findFileNoCase(const QString& folder, const QString& name);

// Lines of a text file: CR LF, LF or a lone CR ends a line, a last line without an end is
// kept. nullopt when the file cannot be read.
std::optional<QStringList> readTextLines(const QString& path);
// Replaces the file with the lines, each followed by CR LF; the old content stays whole
// until the new one is complete. False when it cannot be written.
bool writeTextLines(const QString& path, const QStringList& lines);
// Adds the lines at the end of the file, creating it when missing.
bool appendTextLines(const QString& path, const QStringList& lines);

// A text file written a bit at a time, as Print # does: writeLine ends the line with CR LF,
// write continues it. Failures to write raise AppError.
class TextFileWriter {
public:
    enum class Mode { Replace, Append };
    TextFileWriter() = default;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    ~TextFileWriter();

    bool open(const QString& path, Mode mode);
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QString& text);
    void writeLine(const QString& text = QString());
    void close();

private:
    QFile m_file;
};

// Records of a fixed length, numbered from 1 as Get and Put number them.
class FixedRecordFile {
public:
    enum class Mode {
        Read,              // the file must exist
        ReadWrite,         // the file must exist
        ReadWriteCreate,   // created when missing
        Truncate,          // created or emptied
    };
    explicit FixedRecordFile(int recordLength);
    FixedRecordFile(const FixedRecordFile&) = delete;
    FixedRecordFile& operator=(const FixedRecordFile&) = delete;
    ~FixedRecordFile();

    bool open(const QString& path, Mode mode);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }
    int recordLength() const { return m_length; }
    // Whole records in the file; a partial record at the end is not counted.
    qint64 recordCount() const;
    // Record n, exactly recordLength bytes; nullopt when the file does not hold all of it.
    std::optional<QByteArray> read(qint64 n);
    // Writes record n: shorter data is followed by zero bytes, longer data is cut. Records
    // between the end of the file and n are zero bytes. Flushed at once, so a record written
    // is on disk before the caller goes on.
    void write(qint64 n, const QByteArray& record);
    // Writes the record after the last whole one (over a partial record at the end).
    void append(const QByteArray& record);

private:
    QFile m_file;
    int m_length;
};

// Text fields of a record, counted from 1 as the record layouts count them.
// recordText decodes the bytes as stored (trailing blanks kept); setRecordText fills the
// field from the left, blanks after a shorter text, a longer one cut to the width.
QString recordText(const QByteArray& record, int position, int width);
void setRecordText(QByteArray& record, int position, int width, const QString& text);
// A little-endian IEEE-754 double at a position counted from 1.
double recordDouble(const QByteArray& record, int position);
