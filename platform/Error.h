#pragma once
// The one exception type of the system. It carries what the message routine prints:
// the error number (Jet's numbers for database failures), its description and the
// line number where the failing procedure raised it (0 when none).
#include <QString>
#include <exception>
#include <string>

class AppError : public std::exception {
public:
    AppError(int number, QString description, int line = 0)
        : m_number(number), m_description(std::move(description)), m_line(line),
          m_what(QStringLiteral("Error %1: %2").arg(number).arg(m_description).toStdString()) {}

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    int line() const noexcept { return m_line; }
    AppError& atLine(int line) { m_line = line; return *this; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    int m_line;
    std::string m_what;
};

// Error numbers raised by the database layer; the descriptions are Jet's own.
namespace JetError {
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int InvalidUseOfNull = 94;
constexpr int TableExists = 3010;
constexpr int NotAnIndex = 3015;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFound = 3024;
constexpr int CannotOpen = 3051;          // couldn't open file / no permission
constexpr int TableNotFound = 3078;
constexpr int TooFewParameters = 3061;
constexpr int UpdateWithoutEdit = 3020;
constexpr int SyntaxError = 3075;
constexpr int QueryError = 3131;
constexpr int FieldTooSmall = 3163;
constexpr int FieldExists = 3191;
constexpr int LockedByUser = 3260;
constexpr int ItemNotFound = 3265;        // no such field or index
constexpr int NoReadPermission = 3112;
constexpr int NoPermission = 3033;        // no permission for the object
constexpr int RequiredNull = 3314;
constexpr int ConversionError = 3421;
constexpr int UnrecognizedFormat = 3343;
constexpr int NotLoggedIn = 3029;         // not a valid account name or password
}
