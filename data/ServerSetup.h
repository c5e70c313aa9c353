#pragma once
// A data set on a database server: the ledger (schema "ledger", with the base categories), Hestra's
// tables (schema "hestra") and the workgroup's roles, made on an empty database by the office's
// database administrator. The password of "Admin" comes from the terminal or an owner-only file.
#include "data/Schema.h"
#include <QString>
#include <optional>

namespace DataFolder {

// Makes the data set in one transaction; refused, with nothing changed, when the database holds
// one already or the server has a role of the names it would make.
SetupReport setupServer(const QString& connection, const QString& adminPassword);

// Why a new password for "Admin" cannot be used (too short, or the two typings differ); empty when it can.
QString adminPasswordProblem(const QString& password, const QString& confirmation);

// The password in the file's first line. The file must be a regular file of the user running the
// setup that nobody else may read or write; otherwise nullopt, with why in problem.
std::optional<QString> readPasswordFile(const QString& path, QString& problem);

// Asks for Admin's password twice on the terminal without echo; nullopt (why in problem) when no
// terminal is there, the typings differ or the password is too short.
std::optional<QString> askPasswordOnTerminal(QString& problem);

}  // namespace DataFolder
