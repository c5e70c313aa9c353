/*
 * Pairs each common failure with one number and one wording, so that code raising it writes only a
 * short throw and code catching it can decide by number. The factories are declared in the class
 * but defined at the end, because their bodies use the JetError constants that stand in between.
 * They only build the error and return it; nothing is raised until the caller throws the result.
 * The text for what() is made in the constructor, and the source line can be added afterwards.
 */
#pragma once
// The one exception type of the system. It carries what the message routine prints:
// the error number (Jet's numbers for database failures), its description and the
// line number where the failing procedure raised it (0 when none).
#include <QString>
#include <exception>
#include <string>

// Deriving from std::exception lets a general handler catch it and still print a useful text
// through what().
class AppError : public std::exception {
public:
    // The text is built from m_description, not from the parameter, which has been moved from by
    // then. The description is put in after the number, so a "%1" inside a path stays as it is.
    // Error 6 gives "Error 6: Overflow".
    AppError(int number, QString description, int line = 0)
        : m_number(number), m_description(std::move(description)), m_line(line),
          m_what(QStringLiteral("Error %1: %2").arg(number).arg(m_description).toStdString()) {}

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    int line() const noexcept { return m_line; }
    // Returns the object itself, so a line can be added within the throw expression. The text of
    // what() does not contain the line and needs no rebuilding.
    AppError& atLine(int line) { m_line = line; return *this; }
    // The pointer belongs to this object and is good only as long as the exception lives. Nothing
    // is formatted here, so the function can keep its promise not to throw.
    const char* what() const noexcept override { return m_what.c_str(); }

    // The common errors of the runtime and the database engine (defined below).
    static AppError invalidCall();
    // Raised in convertForColumn() when a number does not fit its column, for instance 300 in a
    // BYTE.
    static AppError overflow();
    static AppError subscriptOutOfRange();
    static AppError typeMismatch();
    static AppError objectNotSet();
    static AppError invalidUseOfNull();
    static AppError noCurrentRecord();
    static AppError recordDeleted();
    static AppError updateWithoutEdit();
    static AppError readOnly();
    static AppError objectInvalid();
    // Shares its name with a helper in DbValues.cpp: that one throws, this one only returns the
    // error.
    static AppError conversionError();
    static AppError fieldTooSmall();
    static AppError noTransaction();
    static AppError locked();
    static AppError fieldExists();
    static AppError itemNotFound(const QString& name = QString());
    static AppError tableNotFound(const QString& table);
    static AppError tableExists(const QString& table);
    static AppError notAnIndex(const QString& index);
    static AppError fileNotFound(const QString& path);
    static AppError databaseExists(const QString& path);
    static AppError unrecognizedFormat(const QString& path);
    static AppError damaged(const QString& path);
    static AppError inUse(const QString& path);
    static AppError cannotOpen(const QString& path);
    static AppError folderNotWritable(const QString& folder, const QString& path);
    static AppError writesRefused(const QString& path, const QString& reason);

private:
    int m_number;
    // Must stay declared before m_what: members are initialised in the order of declaration, and
    // m_what is made from this one.
    QString m_description;
    int m_line;
    std::string m_what;
};

// Error numbers: the runtime's below 1000, the database engine's (Jet's) from 3000 up.
namespace JetError {
// the runtime
constexpr int InvalidCall = 5;            // invalid procedure call or argument
constexpr int Overflow = 6;
// No factory goes with this number, so whoever raises it supplies the description.
constexpr int DivisionByZero = 11;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int InternalError = 51;
constexpr int ObjectNotSet = 91;          // object variable or With block variable not set
constexpr int InvalidUseOfNull = 94;
constexpr int BadFileFormat = 321;
constexpr int PrinterError = 482;
// the database engine
constexpr int EngineError = 3000;        // a failure the engine has no number of its own for
constexpr int TableExists = 3010;
constexpr int NotAnIndex = 3015;
constexpr int UpdateWithoutEdit = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
// FileError has a constant of the same name with the value 53. Always qualify the name, since a
// handler testing for the one will not match the other.
constexpr int FileNotFound = 3024;
// Shared by readOnly() and writesRefused(); only the description tells the two apart.
constexpr int ReadOnly = 3027;            // cannot update, database or object is read-only
constexpr int NotLoggedIn = 3029;         // not a valid account name or password
constexpr int InvalidAccountName = 3030;
constexpr int InvalidPassword = 3031;     // not a valid password (a wrong old password)
constexpr int CannotPerform = 3032;       // cannot perform this operation
constexpr int NoPermission = 3033;        // no permission for the object
constexpr int NoTransaction = 3034;       // commit or rollback without a transaction
constexpr int ResourceExceeded = 3035;
constexpr int InUse = 3045;               // file already in use
constexpr int Damaged = 3049;             // the file is damaged
// Shared by cannotOpen() and folderNotWritable(), so the number alone does not say whether the
// file or its folder is the cause.
constexpr int CannotOpen = 3051;          // couldn't open file / no permission
constexpr int TooFewParameters = 3061;
constexpr int SyntaxError = 3075;
constexpr int TableNotFound = 3078;
constexpr int NoReadPermission = 3112;
constexpr int QueryError = 3131;
// Raised for text longer than the declared width; numbers out of range raise Overflow instead.
constexpr int FieldTooSmall = 3163;
constexpr int RecordDeleted = 3167;
constexpr int FieldExists = 3191;
constexpr int DatabaseExists = 3204;
constexpr int Locked = 3218;              // could not update, currently locked
constexpr int LockedByUser = 3260;
// What RowValues::requireField() raises for a column name that is not in the row.
constexpr int ItemNotFound = 3265;        // no such field or index
constexpr int RequiredNull = 3314;
constexpr int UnrecognizedFormat = 3343;
constexpr int AccountExists = 3390;
constexpr int ObjectInvalid = 3420;       // object invalid or no longer set
constexpr int ConversionError = 3421;
}

// Error numbers of the runtime's file statements.
namespace FileError {
// These are the runtime's own numbers, below 1000 like the first group of JetError, and none of
// them repeats a value from there.
constexpr int FileNotFound = 53;
constexpr int DeviceIO = 57;
constexpr int BadRecordNumber = 63;
constexpr int PathFileAccess = 75;
}

// The common errors, each with its one wording.
inline AppError AppError::invalidCall() { return {JetError::InvalidCall, QStringLiteral("Invalid procedure call or argument")}; }
inline AppError AppError::overflow() { return {JetError::Overflow, QStringLiteral("Overflow")}; }
inline AppError AppError::subscriptOutOfRange() { return {JetError::SubscriptOutOfRange, QStringLiteral("Subscript out of range")}; }
inline AppError AppError::typeMismatch() { return {JetError::TypeMismatch, QStringLiteral("Type mismatch")}; }
inline AppError AppError::objectNotSet()
{
    return {JetError::ObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
}
inline AppError AppError::invalidUseOfNull() { return {JetError::InvalidUseOfNull, QStringLiteral("Invalid use of Null")}; }
inline AppError AppError::noCurrentRecord() { return {JetError::NoCurrentRecord, QStringLiteral("No current record.")}; }
inline AppError AppError::recordDeleted() { return {JetError::RecordDeleted, QStringLiteral("Record is deleted.")}; }
inline AppError AppError::updateWithoutEdit()
{
    return {JetError::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")};
}
inline AppError AppError::readOnly() { return {JetError::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only.")}; }
inline AppError AppError::objectInvalid() { return {JetError::ObjectInvalid, QStringLiteral("Object invalid or no longer set.")}; }
inline AppError AppError::conversionError() { return {JetError::ConversionError, QStringLiteral("Data type conversion error.")}; }
inline AppError AppError::fieldTooSmall()
{
    return {JetError::FieldTooSmall, QStringLiteral("The field is too small to accept the amount of data you attempted to add. "
                                                    "Try inserting or pasting less data.")};
}
inline AppError AppError::noTransaction()
{
    return {JetError::NoTransaction,
            QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction.")};
}
// Speaks of an update that met a lock; inUse() has a number of its own for a whole file held by
// someone else.
inline AppError AppError::locked() { return {JetError::Locked, QStringLiteral("Could not update; currently locked.")}; }
inline AppError AppError::fieldExists() { return {JetError::FieldExists, QStringLiteral("Cannot define field more than once.")}; }
inline AppError AppError::itemNotFound(const QString& name)
{
    // The name is shown just as the caller asked for it, brackets included: a request for [Amount]
    // ends in "([Amount])". An empty name leaves the bracketed part out.
    return {JetError::ItemNotFound, name.isEmpty() ? QStringLiteral("Item not found in this collection.")
                                                   : QStringLiteral("Item not found in this collection. (%1)").arg(name)};
}
inline AppError AppError::tableNotFound(const QString& table)
{
    return {JetError::TableNotFound, QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it "
                                                    "exists and that its name is spelled correctly.").arg(table)};
}
inline AppError AppError::tableExists(const QString& table)
{
    return {JetError::TableExists, QStringLiteral("Table '%1' already exists.").arg(table)};
}
inline AppError AppError::notAnIndex(const QString& index)
{
    return {JetError::NotAnIndex, QStringLiteral("'%1' isn't an index in this table.").arg(index)};
}
inline AppError AppError::fileNotFound(const QString& path)
{
    // Carries the database engine's 3024, not the runtime's 53.
    return {JetError::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path)};
}
inline AppError AppError::databaseExists(const QString& path)
{
    return {JetError::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(path)};
}
inline AppError AppError::unrecognizedFormat(const QString& path)
{
    return {JetError::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path)};
}
inline AppError AppError::damaged(const QString& path)
{
    // Has its own number beside unrecognizedFormat(), so a handler can tell a broken database from
    // a file of another kind.
    return {JetError::Damaged, QStringLiteral("The database '%1' is damaged: it is cut short or its contents are corrupt. "
                                              "Restore it from a backup copy or repair it.").arg(path)};
}
inline AppError AppError::inUse(const QString& path)
{
    return {JetError::InUse, QStringLiteral("Could not use '%1'; file already in use.").arg(path)};
}
inline AppError AppError::cannotOpen(const QString& path)
{
    return {JetError::CannotOpen, QStringLiteral("The database engine cannot open the file '%1'.").arg(path)};
}
inline AppError AppError::folderNotWritable(const QString& folder, const QString& path)
{
    // Both names go in with a single arg() call. Two calls in a row would search the already
    // inserted folder name again and replace a "%2" found in it.
    return {JetError::CannotOpen, QStringLiteral("The data folder '%1' cannot be written by you, so '%2' cannot be opened: "
                                                 "the database keeps its work files beside it. Ask for write permission "
                                                 "on the folder.").arg(folder, path)};
}
inline AppError AppError::writesRefused(const QString& path, const QString& reason)
{
    // The reason lands in the middle of the sentence, so it should be a clause without a capital
    // or a full stop: "the disk is full" gives "Cannot update 'a.db': the disk is full, so writes
    // are refused."
    return {JetError::ReadOnly, QStringLiteral("Cannot update '%1': %2, so writes are refused.").arg(path, reason)};
}
