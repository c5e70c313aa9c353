#pragma once
// One check as the check run fills it, and the two fixed-record layouts the blank-check program
// reads: "laser.chk" (1100-byte records, 10 stub lines) and "laser.bc4" (2000-byte records,
// 20 stub lines). Text is Windows-1252, filled from the left with blanks; reserved fields and
// unused stub lines are zero bytes.
#include "platform/Currency.h"
#include "platform/TextFiles.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace CheckFiles {

enum class CheckFormat { Continuous = 0, BlankchkV1 = 1, BlankchkV2 = 2 };

// The stub lines one check holds in the format.
int linesPerCheck(CheckFormat format);

struct StubLine {
    QString invoiceNumber;
    QDate date;
    QString description;
    std::optional<Currency> gross;      // nullopt: blanks (a payroll vendor's allocation line)
    std::optional<Currency> discount;
    Currency net;
};

struct Check {
    qint32 company = 0;
    qint32 department = 0;
    bool isVoid = false;
    qint32 number = 0;
    QDate date;
    QString name;
    std::array<QString, 3> address;     // lines 1 to 3; line 4 is always blank
    std::vector<StubLine> stub;
    QString memo;                       // printed on continuous forms only
    bool payrollLayout = false;         // net alone on each stub line
    Currency grossTotal;
    Currency discountTotal;
    Currency netTotal;                  // the check amount
};

// Writes checks as the next records of a check file, in the order they are finished. A VOID
// record does not write the number, date and amount fields, so they keep the bytes of the
// record before it (zero bytes in a run's first record), as the program that reads them expects.
class CheckFileWriter {
public:
    explicit CheckFileWriter(CheckFormat format);
    CheckFormat format() const { return m_format; }
    static QString fileName(CheckFormat format);     // "laser.chk" or "laser.bc4"
    static int recordLength(CheckFormat format);     // 1100 or 2000

    // Empties the file, makes it readable by its owner only and opens it for records. The
    // records go into a file beside it ("laser.chk.part"), so the blank-check program never
    // finds a part of a run under the file's own name. Raises AppError when it cannot be written.
    void open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_path; }
    QString partPath() const { return m_path + QStringLiteral(".part"); }
    // The bytes the next record would hold for this check.
    QByteArray record(const Check& check);
    void write(const Check& check);
    // The run is whole: its records take the file's name. Raises AppError when they cannot.
    void finish();
    // The run failed: its records are thrown away and the file stays empty.
    void discard();

private:
    CheckFormat m_format;
    FixedRecordFile m_file;
    QString m_path;
    QByteArray m_last;                  // the record buffer, carried from check to check
};

}  // namespace CheckFiles
