-- Hestra's database as Tavrel and its tools use it: the error log, and the owners and
-- buildings that the ledger imports as companies and departments.
-- Column convention as in the ledger database: Jet type names, text widths enforced,
-- text compared without regard to case, counters never reused.

-- One row per logged message. TimeStamp is filled by the table itself; Key lets a single
-- row be deleted.
CREATE TABLE "Error Log" (
    "TimeStamp" DATETIME DEFAULT (datetime('now', 'localtime')),
    "Application Name" TEXT(50) COLLATE NOCASE CHECK(length("Application Name") <= 50),
    "Module/Procedure" TEXT(255) COLLATE NOCASE CHECK(length("Module/Procedure") <= 255),
    "Line Number" LONG,
    "Error Number" LONG,
    "Application Message" LONGTEXT COLLATE NOCASE,
    "VB Error Message" LONGTEXT COLLATE NOCASE,
    "UserID" TEXT(64) COLLATE NOCASE CHECK(length("UserID") <= 64),
    "Result" SHORT,
    "Key" INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX "Error Log_TimeStamp" ON "Error Log" ("TimeStamp");

CREATE TABLE "Owner" (
    "Owner Number" LONG NOT NULL,
    "Owner Name" TEXT(50) COLLATE NOCASE CHECK(length("Owner Name") <= 50),
    "Address 1" TEXT(50) COLLATE NOCASE CHECK(length("Address 1") <= 50),
    "Address 2" TEXT(50) COLLATE NOCASE CHECK(length("Address 2") <= 50),
    "FederalID" TEXT(11) COLLATE NOCASE CHECK(length("FederalID") <= 11)
);
CREATE UNIQUE INDEX "Owner_OwnerNumber" ON "Owner" ("Owner Number");

CREATE TABLE "Building" (
    "Building Number" LONG NOT NULL,
    "Address 1" TEXT(50) COLLATE NOCASE CHECK(length("Address 1") <= 50),
    "Address 2" TEXT(50) COLLATE NOCASE CHECK(length("Address 2") <= 50),
    "Owner Number" LONG
);
CREATE UNIQUE INDEX "Building_BuildingNumber" ON "Building" ("Building Number");
CREATE INDEX "Building_OwnerNumber" ON "Building" ("Owner Number");
