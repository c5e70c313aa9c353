/*
 * Checks text encoding, line files, fixed-length record files and file-name lookup by writing
 * small files into a temporary folder and comparing the exact bytes or strings that come back. Two
 * helpers, putBytes and bytesOf, go through plain QFile, so the input and the result don't depend
 * on the functions under test. A writer or record file has to be closed, by close() or by leaving
 * its scope, before its bytes are read back.
 */
#include "platform/Error.h"
#include "platform/TextFiles.h"
#include "platform/testsupport/TestSupport.h"
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// A file that can't be opened gives a marker text instead of empty bytes, so a comparison tells a
// missing file from an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// The bytes reach the disk when f is destroyed at the end of the helper, so a test may read the
// file straight after the call.
void putBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}

TEST(Cp1252, RoundTripAndUnmappable)
{
    const QString text = QStringLiteral("\u00e9\u20ac\u2018\u2019");   // é € ‘ ’
    EXPECT_EQ(toCp1252(text), QByteArray("\xe9\x80\x91\x92"));
    EXPECT_EQ(fromCp1252(toCp1252(text)), text);
    // Each character without a code becomes one question mark. The last one takes two UTF-16 units
    // but still gives a single mark, hence three marks and not four.
    EXPECT_EQ(toCp1252(QStringLiteral("a\u03a9\u6f22\U0001F600z")), QByteArray("a???z"));

    QByteArray every;
    for (int b = 0; b < 256; ++b) every.append(char(b));
    EXPECT_EQ(toCp1252(fromCp1252(every)), every);   // the undefined bytes survive too
}

TEST(TextLines, ReadAnyLineEndWriteCrLf)
{
    testsupport::TempFolder dir;
    putBytes(dir.file("in.txt"), QByteArray("a\r\nb\nc\rd\xe9"));
    EXPECT_EQ(readTextLines(dir.file("in.txt")),
              (QStringList{"a", "b", "c", QStringLiteral("d\u00e9")}));
    // The final line end closes the blank line and does not start another, so the result has two
    // lines and not three.
    putBytes(dir.file("one.txt"), QByteArray("a\r\n\r\n"));
    EXPECT_EQ(readTextLines(dir.file("one.txt")), (QStringList{"a", ""}));
    EXPECT_FALSE(readTextLines(dir.file("missing.txt")).has_value());

    ASSERT_TRUE(writeTextLines(dir.file("out.txt"), {QStringLiteral("caf\u00e9"), QString()}));
    EXPECT_EQ(bytesOf(dir.file("out.txt")), QByteArray("caf\xe9\r\n\r\n"));
    ASSERT_TRUE(appendTextLines(dir.file("out.txt"), {QStringLiteral("more")}));
    ASSERT_TRUE(appendTextLines(dir.file("new.log"), {QStringLiteral("first")}));
    EXPECT_EQ(bytesOf(dir.file("out.txt")), QByteArray("caf\xe9\r\n\r\nmore\r\n"));
    EXPECT_EQ(bytesOf(dir.file("new.log")), QByteArray("first\r\n"));
    EXPECT_FALSE(writeTextLines(dir.file("no/such/folder/x.txt"), {QStringLiteral("x")}));

    // write() adds no line end, so the pieces join up: "01", "001" and " P" make the single line
    // "01001 P". writeLine() without text ends an empty line.
    TextFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("print.txt"), TextFileWriter::Mode::Replace));
    writer.write(QStringLiteral("01"));
    writer.write(QStringLiteral("001"));
    writer.writeLine(QStringLiteral(" P"));
    writer.writeLine();
    writer.close();
    EXPECT_EQ(bytesOf(dir.file("print.txt")), QByteArray("01001 P\r\n\r\n"));
}

TEST(FixedRecords, RoundTripAndPlacement)
{
    testsupport::TempFolder dir;
    const QString path = dir.file("laser.chk");
    {
        // The inner scope closes the file before its bytes are compared below.
        FixedRecordFile file(10);
        ASSERT_TRUE(file.open(path, FixedRecordFile::Mode::Truncate));
        file.append("AAAAAAAAAA");
        file.append("BBB");                 // short: zero bytes after it
        // Record numbers start at 1, so record 4 begins at byte (4 - 1) * 10 = 30 and the gap at
        // bytes 20 to 29 is record 3.
        file.write(4, "DDDDDDDDDDDDDDDD");  // long: cut; record 3 never written is zero bytes
        EXPECT_EQ(file.recordCount(), 4);
    }
    EXPECT_EQ(bytesOf(path), QByteArray("AAAAAAAAAA") + QByteArray("BBB") + QByteArray(7, '\0')
                                 + QByteArray(10, '\0') + QByteArray("DDDDDDDDDD"));

    // 25 bytes hold two whole records of 10 and a tail of 5, which is not counted.
    putBytes(dir.file("partial"), QByteArray(25, 'x'));
    FixedRecordFile file(10);
    ASSERT_TRUE(file.open(dir.file("partial"), FixedRecordFile::Mode::ReadWrite));
    EXPECT_EQ(file.recordCount(), 2);
    EXPECT_EQ(file.read(2), QByteArray(10, 'x'));
    EXPECT_FALSE(file.read(3).has_value());   // not a whole record
    // The new record starts at byte 20, where the tail began, so the count goes from 2 to 3 and no
    // stray bytes lie between records.
    file.append("yyyyyyyyyy");                // over the partial tail
    EXPECT_EQ(file.recordCount(), 3);
    EXPECT_EQ(file.read(3), QByteArray(10, 'y'));
    try {
        file.read(0);
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), FileError::BadRecordNumber);
    }

    FixedRecordFile missing(10);
    EXPECT_FALSE(missing.open(dir.file("none"), FixedRecordFile::Mode::Read));
    EXPECT_FALSE(missing.open(dir.file("none"), FixedRecordFile::Mode::ReadWrite));
    EXPECT_FALSE(QFile::exists(dir.file("none")));
    EXPECT_TRUE(missing.open(dir.file("none"), FixedRecordFile::Mode::ReadWriteCreate));
}

// The receivables load rewrites the amount of a loaded record in place and leaves the rest.
TEST(FixedRecords, FieldsRewrittenInPlace)
{
    testsupport::TempFolder dir;
    // Field positions count from 1 and are followed by a length: 37, 11 covers positions 37 to 47,
    // which are bytes 36 to 46 in the checks further down.
    QByteArray first(49, ' '), second(49, ' ');
    setRecordText(first, 1, 2, QStringLiteral("01"));
    setRecordText(first, 19, 18, QStringLiteral("Rent July caf\u00e9"));
    setRecordText(first, 37, 11, QStringLiteral("    -125.50"));
    setRecordText(first, 48, 2, QStringLiteral("zz"));
    setRecordText(second, 37, 11, QStringLiteral("12.00"));
    {
        FixedRecordFile file(49);
        ASSERT_TRUE(file.open(dir.file("artrans"), FixedRecordFile::Mode::Truncate));
        file.append(first);
        file.append(second);
    }
    FixedRecordFile file(49);
    ASSERT_TRUE(file.open(dir.file("artrans"), FixedRecordFile::Mode::ReadWrite));
    QByteArray record = *file.read(1);
    EXPECT_EQ(recordText(record, 19, 18), QStringLiteral("Rent July caf\u00e9    "));
    // The shorter text must be padded to the full 11 characters, or the tail of "-125.50" would
    // remain behind the new "0".
    setRecordText(record, 37, 11, QStringLiteral("0"));
    file.write(1, record);
    file.close();

    const QByteArray stored = bytesOf(dir.file("artrans"));
    // Two records of 49 bytes with nothing between them.
    ASSERT_EQ(stored.size(), 98);
    EXPECT_EQ(stored.mid(36, 11), QByteArray("0          "));
    EXPECT_EQ(stored.mid(47, 2), QByteArray("zz"));
    EXPECT_EQ(stored.mid(49), second);

    QByteArray balance(289, ' ');
    const double march = -1234.56;
    char bytes[8];
    std::memcpy(bytes, &march, 8);   // the file holds little-endian doubles, as this machine does
    // The offset here counts from 0 and recordDouble counts from 1, so byte 31 is position 32.
    balance.replace(15 + 16, 8, QByteArray(bytes, 8));
    EXPECT_DOUBLE_EQ(recordDouble(balance, 16 + 16), march);
}

TEST(FindFileNoCase, RealNameOfAMatch)
{
    testsupport::TempFolder dir;
    putBytes(dir.file("Artrans"), "x");
    // The two names differ only in case, so the test needs a file system that keeps them as
    // separate files.
    putBytes(dir.file("a.txt"), "x");
    putBytes(dir.file("A.TXT"), "x");
    EXPECT_EQ(findFileNoCase(dir.path(), QStringLiteral("ARTRANS")), dir.file("Artrans"));
    EXPECT_EQ(findFileNoCase(dir.path(), QStringLiteral("A.TXT")), dir.file("A.TXT"));   // exact wins
    EXPECT_EQ(findFileNoCase(dir.path(), QStringLiteral("missing")), QString());
    EXPECT_EQ(findFileNoCase(dir.file("nofolder"), QStringLiteral("x")), QString());
}
