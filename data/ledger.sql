-- The ledger database "tavrel.mdb" as a new data folder receives it: the base tables only.
-- Tables and fields of later versions are added by the schema upgrade at start-up.
--
-- Column convention: declared types name the ledger's field types (YESNO, BYTE, SHORT, LONG,
-- CURRENCY, DATETIME, TEXT(n), LONGTEXT); every text column enforces its width and compares
-- without regard to case; counters are never reused (AUTOINCREMENT). A table without a key of
-- its own ends with the counter "Seq", which keeps its rows in the order they were written.
-- SQLite index names are global, so each is stored as <table>_<index name>; the database
-- layer reports the part after the table's name (Memos_PrimaryKey is Memos' "PrimaryKey").

-- Companies; CompanyNumber is the company's identity in every other table.
CREATE TABLE "Company" (
    "CompanyNumber" LONG NOT NULL,
    "Name" TEXT(50) COLLATE NOCASE CHECK(length("Name") <= 50),
    "StreetAddress" TEXT(50) COLLATE NOCASE CHECK(length("StreetAddress") <= 50),
    "City" TEXT(50) COLLATE NOCASE CHECK(length("City") <= 50),
    "State" TEXT(2) COLLATE NOCASE CHECK(length("State") <= 2),
    "Zip" TEXT(10) COLLATE NOCASE CHECK(length("Zip") <= 10),
    "Telephone" TEXT(20) COLLATE NOCASE CHECK(length("Telephone") <= 20),
    "Fax" TEXT(20) COLLATE NOCASE CHECK(length("Fax") <= 20),
    "Email" TEXT(50) COLLATE NOCASE CHECK(length("Email") <= 50),
    "FederalID" TEXT(11) COLLATE NOCASE CHECK(length("FederalID") <= 11),
    "StateID" TEXT(11) COLLATE NOCASE CHECK(length("StateID") <= 11),
    "FiscalYearEnd" BYTE,
    "CurrentFiscalYear" SHORT
);
CREATE UNIQUE INDEX "Company_CompanyNumber" ON "Company" ("CompanyNumber");

-- Departments; a department number is unique over all companies.
CREATE TABLE "Department" (
    "Department Number" LONG NOT NULL,
    "Name" TEXT(50) COLLATE NOCASE CHECK(length("Name") <= 50),
    "Street Address" TEXT(50) COLLATE NOCASE CHECK(length("Street Address") <= 50),
    "City" TEXT(50) COLLATE NOCASE CHECK(length("City") <= 50),
    "State" TEXT(2) COLLATE NOCASE CHECK(length("State") <= 2),
    "Zip" TEXT(11) COLLATE NOCASE CHECK(length("Zip") <= 11),
    "Company Number" LONG
);
CREATE UNIQUE INDEX "Department_DepartmentNumber" ON "Department" ("Department Number");
CREATE INDEX "Department_CompanyNumber" ON "Department" ("Company Number");

-- The category tree; its physical order is the order of Sequence (the window rewrites it whole).
CREATE TABLE "Category" (
    "Key" TEXT(4) COLLATE NOCASE CHECK(length("Key") <= 4) NOT NULL,
    "SubOf" TEXT(4) COLLATE NOCASE CHECK(length("SubOf") <= 4),
    "CategoryDescription" TEXT(32) COLLATE NOCASE CHECK(length("CategoryDescription") <= 32),
    "Sequence" SHORT
);
CREATE UNIQUE INDEX "Category_Key" ON "Category" ("Key");
CREATE INDEX "Category_SubOf" ON "Category" ("SubOf");

-- Accounts; Key is the account's identity everywhere else, [Account Number] only its position
-- inside its category.
CREATE TABLE "Accounts" (
    "Key" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Description" TEXT(50) COLLATE NOCASE CHECK(length("Description") <= 50),
    "MajorCategory" TEXT(4) COLLATE NOCASE CHECK(length("MajorCategory") <= 4),
    "MinorCategory" TEXT(4) COLLATE NOCASE CHECK(length("MinorCategory") <= 4),
    "Account Number" SHORT,
    "CategoryPath" TEXT(128) COLLATE NOCASE CHECK(length("CategoryPath") <= 128),
    "OldAccountNumber" TEXT(4) COLLATE NOCASE CHECK(length("OldAccountNumber") <= 4),
    "OldSubNumber" TEXT(3) COLLATE NOCASE CHECK(length("OldSubNumber") <= 3)
);
CREATE UNIQUE INDEX "Accounts_CategoryPosition" ON "Accounts" ("MinorCategory", "Account Number");
CREATE INDEX "Accounts_MajorCategory" ON "Accounts" ("MajorCategory");
CREATE INDEX "Accounts_Description" ON "Accounts" ("Description");

-- Staging rows. Posting copies them into Transactions field by field by position, so the two
-- tables keep one field order, the sixth field being the counter IndexNumber.
CREATE TABLE "TransactionTemp" (
    "CompanyNumber" LONG,
    "DepartmentNumber" LONG,
    "AccountNumber" LONG,
    "FiscalYear" SHORT,
    "Date" DATETIME,
    "IndexNumber" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Journal" TEXT(32) COLLATE NOCASE CHECK(length("Journal") <= 32),
    "Source" TEXT(32) COLLATE NOCASE CHECK(length("Source") <= 32),
    "Description" TEXT(60) COLLATE NOCASE CHECK(length("Description") <= 60),
    "VendorNumber" LONG,
    "CheckNumber" LONG DEFAULT 0,
    "Amount" CURRENCY DEFAULT 0,
    "MajorCategory" SHORT,
    "MinorCategory" SHORT
);

-- Posted transactions: the staging fields in the same order (the upgrade appends RecFlag).
CREATE TABLE "Transactions" (
    "CompanyNumber" LONG,
    "DepartmentNumber" LONG,
    "AccountNumber" LONG,
    "FiscalYear" SHORT,
    "Date" DATETIME,
    "IndexNumber" INTEGER PRIMARY KEY AUTOINCREMENT,
    "Journal" TEXT(32) COLLATE NOCASE CHECK(length("Journal") <= 32),
    "Source" TEXT(32) COLLATE NOCASE CHECK(length("Source") <= 32),
    "Description" TEXT(60) COLLATE NOCASE CHECK(length("Description") <= 60),
    "VendorNumber" LONG,
    "CheckNumber" LONG DEFAULT 0,
    "Amount" CURRENCY DEFAULT 0,
    "MajorCategory" SHORT,
    "MinorCategory" SHORT
);
-- Balances are summed by company and account over a date range, for one department or all,
-- from this one index alone (department and amount are read from it). One randomly keyed
-- index is all posting has to keep up to date for them.
CREATE INDEX "Transactions_CompanyAccountDateDepartment"
    ON "Transactions" ("CompanyNumber", "AccountNumber", "Date", "DepartmentNumber", "Amount");
CREATE INDEX "Transactions_AccountNumber" ON "Transactions" ("AccountNumber");
CREATE INDEX "Transactions_Date" ON "Transactions" ("Date");
CREATE INDEX "Transactions_Check"
    ON "Transactions" ("CompanyNumber", "DepartmentNumber", "CheckNumber");

-- Monthly totals per company, department and account: twelve current-year and twelve
-- prior-year columns by calendar month. The column positions are relied on (3 to 14 current).
CREATE TABLE "Balances" (
    "CompanyNumber" LONG NOT NULL,
    "DepartmentNumber" LONG NOT NULL,
    "AccountNumber" LONG NOT NULL,
    "C_Month01" CURRENCY DEFAULT 0,
    "C_Month02" CURRENCY DEFAULT 0,
    "C_Month03" CURRENCY DEFAULT 0,
    "C_Month04" CURRENCY DEFAULT 0,
    "C_Month05" CURRENCY DEFAULT 0,
    "C_Month06" CURRENCY DEFAULT 0,
    "C_Month07" CURRENCY DEFAULT 0,
    "C_Month08" CURRENCY DEFAULT 0,
    "C_Month09" CURRENCY DEFAULT 0,
    "C_Month10" CURRENCY DEFAULT 0,
    "C_Month11" CURRENCY DEFAULT 0,
    "C_Month12" CURRENCY DEFAULT 0,
    "P_Month01" CURRENCY DEFAULT 0,
    "P_Month02" CURRENCY DEFAULT 0,
    "P_Month03" CURRENCY DEFAULT 0,
    "P_Month04" CURRENCY DEFAULT 0,
    "P_Month05" CURRENCY DEFAULT 0,
    "P_Month06" CURRENCY DEFAULT 0,
    "P_Month07" CURRENCY DEFAULT 0,
    "P_Month08" CURRENCY DEFAULT 0,
    "P_Month09" CURRENCY DEFAULT 0,
    "P_Month10" CURRENCY DEFAULT 0,
    "P_Month11" CURRENCY DEFAULT 0,
    "P_Month12" CURRENCY DEFAULT 0
);
CREATE UNIQUE INDEX "Balances_Key" ON "Balances" ("CompanyNumber", "DepartmentNumber", "AccountNumber");
CREATE INDEX "Balances_AccountNumber" ON "Balances" ("AccountNumber");

-- Budgets and posted actuals per company, department, account and calendar month.
-- The column positions are relied on (15 to 26 actual).
CREATE TABLE "Budgets" (
    "CompanyNumber" LONG NOT NULL,
    "DepartmentNumber" LONG NOT NULL,
    "AccountNumber" LONG NOT NULL,
    "Budget01" CURRENCY DEFAULT 0,
    "Budget02" CURRENCY DEFAULT 0,
    "Budget03" CURRENCY DEFAULT 0,
    "Budget04" CURRENCY DEFAULT 0,
    "Budget05" CURRENCY DEFAULT 0,
    "Budget06" CURRENCY DEFAULT 0,
    "Budget07" CURRENCY DEFAULT 0,
    "Budget08" CURRENCY DEFAULT 0,
    "Budget09" CURRENCY DEFAULT 0,
    "Budget10" CURRENCY DEFAULT 0,
    "Budget11" CURRENCY DEFAULT 0,
    "Budget12" CURRENCY DEFAULT 0,
    "Actual01" CURRENCY DEFAULT 0,
    "Actual02" CURRENCY DEFAULT 0,
    "Actual03" CURRENCY DEFAULT 0,
    "Actual04" CURRENCY DEFAULT 0,
    "Actual05" CURRENCY DEFAULT 0,
    "Actual06" CURRENCY DEFAULT 0,
    "Actual07" CURRENCY DEFAULT 0,
    "Actual08" CURRENCY DEFAULT 0,
    "Actual09" CURRENCY DEFAULT 0,
    "Actual10" CURRENCY DEFAULT 0,
    "Actual11" CURRENCY DEFAULT 0,
    "Actual12" CURRENCY DEFAULT 0
);
CREATE UNIQUE INDEX "Budgets_Key" ON "Budgets" ("CompanyNumber", "DepartmentNumber", "AccountNumber");
CREATE INDEX "Budgets_AccountNumber" ON "Budgets" ("AccountNumber");

-- The ledger's shared settings: exactly one row.
CREATE TABLE "Control" (
    "CurrentFiscalYear" SHORT,
    "GLProfitLossAcct" LONG,
    "GLMethod" SHORT,
    "GLBatchNumber" LONG,
    "GLBatchDesc" TEXT(60) COLLATE NOCASE CHECK(length("GLBatchDesc") <= 60),
    "GLCashAccount" LONG,
    "GLARJournal" TEXT(20) COLLATE NOCASE CHECK(length("GLARJournal") <= 20),
    "GLSourceNumber" LONG,
    "CheckVoucher" SHORT,
    "CheckChange" SHORT
);
INSERT INTO "Control" ("GLMethod", "GLBatchNumber", "GLSourceNumber", "CheckVoucher", "CheckChange")
    VALUES (0, 0, 0, 0, 0);

-- Journal names a user can pick; transactions carry them padded to 20 characters.
CREATE TABLE "JournalNames" (
    "JournalName" TEXT(20) COLLATE NOCASE CHECK(length("JournalName") <= 20)
);

-- Vendors (the upgrade appends Comment).
CREATE TABLE "Vendors" (
    "VendorNumber" INTEGER PRIMARY KEY AUTOINCREMENT,
    "VendorName" TEXT(50) COLLATE NOCASE CHECK(length("VendorName") <= 50),
    "Name2" TEXT(50) COLLATE NOCASE CHECK(length("Name2") <= 50),
    "OldNumber" TEXT(10) COLLATE NOCASE CHECK(length("OldNumber") <= 10),
    "Street" TEXT(50) COLLATE NOCASE CHECK(length("Street") <= 50),
    "City" TEXT(50) COLLATE NOCASE CHECK(length("City") <= 50),
    "State" TEXT(2) COLLATE NOCASE CHECK(length("State") <= 2),
    "Zip" TEXT(10) COLLATE NOCASE CHECK(length("Zip") <= 10),
    "Telephone" TEXT(20) COLLATE NOCASE CHECK(length("Telephone") <= 20),
    "Fax" TEXT(20) COLLATE NOCASE CHECK(length("Fax") <= 20),
    "Email" TEXT(50) COLLATE NOCASE CHECK(length("Email") <= 50),
    "FederalID" TEXT(11) COLLATE NOCASE CHECK(length("FederalID") <= 11),
    "StateID" TEXT(11) COLLATE NOCASE CHECK(length("StateID") <= 11),
    "Corporation" YESNO DEFAULT 0,
    "Payroll" YESNO DEFAULT 0,
    "Journal" TEXT(20) COLLATE NOCASE CHECK(length("Journal") <= 20),
    "CurrentPurchases" CURRENCY DEFAULT 0,
    "PriorYearPurchases" CURRENCY DEFAULT 0
);
CREATE INDEX "Vendors_VendorName" ON "Vendors" ("VendorName");

-- A vendor's default distribution lines, replaced as a whole.
CREATE TABLE "VendorCategories" (
    "VendorNumber" LONG,
    "Company" LONG,
    "Department" LONG,
    "Account" LONG,
    "Amount" CURRENCY DEFAULT 0,
    "JournalName" TEXT(20) COLLATE NOCASE CHECK(length("JournalName") <= 20),
    "Seq" INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX "VendorCategories_VendorNumber" ON "VendorCategories" ("VendorNumber");

-- Unpaid invoices. InvoicesPending and InvoiceHistory hold the same fields in the same order,
-- because rows are copied between them by position.
CREATE TABLE "Invoices" (
    "InvoiceKey" INTEGER PRIMARY KEY AUTOINCREMENT,
    "VendorNumber" LONG,
    "InvoiceNumber" TEXT(32) COLLATE NOCASE CHECK(length("InvoiceNumber") <= 32),
    "Date" DATETIME,
    "PayDueDate" DATETIME,
    "Amount" CURRENCY DEFAULT 0,
    "Allowance" CURRENCY DEFAULT 0,
    "Discount" CURRENCY DEFAULT 0,
    "DiscountAmount" CURRENCY DEFAULT 0,
    "AmountToPay" CURRENCY DEFAULT 0,
    "AmountPaid" CURRENCY DEFAULT 0,
    "PayFlag" SHORT,
    "CheckGroup" SHORT DEFAULT 0,
    "CheckNumber" LONG DEFAULT 0,
    "CheckDate" DATETIME,
    "AllocationFlag" YESNO DEFAULT 0,
    "Company" LONG DEFAULT 0,
    "Department" LONG DEFAULT 0,
    "Batch" LONG DEFAULT 0,
    "DateLastPaid" DATETIME
);
-- A vendor's invoice number is taken once; the recurring runs rely on the refusal (3022).
CREATE UNIQUE INDEX "Invoices_VendorInvoice" ON "Invoices" ("VendorNumber", "InvoiceNumber");
CREATE INDEX "Invoices_Payment" ON "Invoices" ("Company", "Department", "VendorNumber", "CheckGroup");

CREATE TABLE "InvoiceDistributions" (
    "InvoiceKey" LONG,
    "Company" LONG,
    "Department" LONG,
    "Account" LONG,
    "Amount" CURRENCY DEFAULT 0,
    "Journal" TEXT(20) COLLATE NOCASE CHECK(length("Journal") <= 20),
    "Seq" INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX "InvoiceDistributions_InvoiceKey" ON "InvoiceDistributions" ("InvoiceKey");

-- Invoices generated from recurring templates while they wait to be staged in.
CREATE TABLE "InvoicesPending" (
    "InvoiceKey" INTEGER PRIMARY KEY AUTOINCREMENT,
    "VendorNumber" LONG,
    "InvoiceNumber" TEXT(32) COLLATE NOCASE CHECK(length("InvoiceNumber") <= 32),
    "Date" DATETIME,
    "PayDueDate" DATETIME,
    "Amount" CURRENCY DEFAULT 0,
    "Allowance" CURRENCY DEFAULT 0,
    "Discount" CURRENCY DEFAULT 0,
    "DiscountAmount" CURRENCY DEFAULT 0,
    "AmountToPay" CURRENCY DEFAULT 0,
    "AmountPaid" CURRENCY DEFAULT 0,
    "PayFlag" SHORT,
    "CheckGroup" SHORT DEFAULT 0,
    "CheckNumber" LONG DEFAULT 0,
    "CheckDate" DATETIME,
    "AllocationFlag" YESNO DEFAULT 0,
    "Company" LONG DEFAULT 0,
    "Department" LONG DEFAULT 0,
    "Batch" LONG DEFAULT 0,
    "DateLastPaid" DATETIME
);
CREATE UNIQUE INDEX "InvoicesPending_VendorInvoice" ON "InvoicesPending" ("VendorNumber", "InvoiceNumber");

CREATE TABLE "InvPendDistributions" (
    "InvoiceKey" LONG,
    "Company" LONG,
    "Department" LONG,
    "Account" LONG,
    "Amount" CURRENCY DEFAULT 0,
    "Journal" TEXT(20) COLLATE NOCASE CHECK(length("Journal") <= 20)
);
CREATE INDEX "InvPendDistributions_InvoiceKey" ON "InvPendDistributions" ("InvoiceKey");

-- Fully paid invoices. InvoiceKey keeps the key the invoice had, so it is no counter here.
CREATE TABLE "InvoiceHistory" (
    "InvoiceKey" LONG,
    "VendorNumber" LONG,
    "InvoiceNumber" TEXT(32) COLLATE NOCASE CHECK(length("InvoiceNumber") <= 32),
    "Date" DATETIME,
    "PayDueDate" DATETIME,
    "Amount" CURRENCY DEFAULT 0,
    "Allowance" CURRENCY DEFAULT 0,
    "Discount" CURRENCY DEFAULT 0,
    "DiscountAmount" CURRENCY DEFAULT 0,
    "AmountToPay" CURRENCY DEFAULT 0,
    "AmountPaid" CURRENCY DEFAULT 0,
    "PayFlag" SHORT,
    "CheckGroup" SHORT DEFAULT 0,
    "CheckNumber" LONG DEFAULT 0,
    "CheckDate" DATETIME,
    "AllocationFlag" YESNO DEFAULT 0,
    "Company" LONG DEFAULT 0,
    "Department" LONG DEFAULT 0,
    "Batch" LONG DEFAULT 0,
    "DateLastPaid" DATETIME
);
CREATE INDEX "InvoiceHistory_VendorInvoice" ON "InvoiceHistory" ("VendorNumber", "InvoiceNumber");

-- The memo line of a check, one per vendor, company, department and check group
-- (the upgrade adds BatchNumber and widens the key with it).
CREATE TABLE "Memos" (
    "VendorNumber" LONG NOT NULL,
    "CompanyNumber" LONG NOT NULL,
    "DepartmentNumber" LONG NOT NULL,
    "CheckGroup" SHORT NOT NULL,
    "Memo" TEXT(60) COLLATE NOCASE CHECK(length("Memo") <= 60)
);
CREATE UNIQUE INDEX "Memos_PrimaryKey" ON "Memos" ("VendorNumber", "CompanyNumber", "DepartmentNumber", "CheckGroup");

-- The check register: a header row (Sequence 0) and one detail row per distribution line.
-- Invoice posting relies on the refusal of a second row with the same key.
CREATE TABLE "ApChecks" (
    "Company" LONG NOT NULL,
    "Department" LONG NOT NULL,
    "CheckNumber" LONG NOT NULL,
    "Sequence" SHORT NOT NULL,
    "Date" DATETIME,
    "Amount" CURRENCY DEFAULT 0,
    "Vendor/Account" LONG,
    "DistCompany" LONG,
    "DistDepartment" LONG,
    "ReconFlag" YESNO DEFAULT 0
);
CREATE UNIQUE INDEX "ApChecks_Check" ON "ApChecks" ("Company", "Department", "CheckNumber", "Sequence");
CREATE INDEX "ApChecks_VendorAccount" ON "ApChecks" ("Vendor/Account");

-- Payables lines waiting for the ledger load.
CREATE TABLE "ApTrans" (
    "BatchNumber" LONG,
    "Company" LONG,
    "Department" LONG,
    "Account" LONG,
    "Date" DATETIME,
    "Amount" CURRENCY DEFAULT 0,
    "Description" TEXT(60) COLLATE NOCASE CHECK(length("Description") <= 60),
    "Journal" TEXT(20) COLLATE NOCASE CHECK(length("Journal") <= 20),
    "CheckNumber" LONG,
    "Seq" INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX "ApTrans_Check" ON "ApTrans" ("CheckNumber", "Date");

-- The next check number of each company and department (the upgrade appends BatchCheck).
CREATE TABLE "CheckNumbers" (
    "Company" LONG NOT NULL,
    "Department" LONG NOT NULL,
    "CheckNumber" LONG DEFAULT 0
);
CREATE UNIQUE INDEX "CheckNumbers_CompanyDepartment" ON "CheckNumbers" ("Company", "Department");

-- The receivables records staged from the file "artrans" while it is being loaded: its record
-- number and its bytes as read (hex), so a load stopped before it zeroed them skips them.
CREATE TABLE "ArLoaded" (
    "RecordNumber" LONG NOT NULL,
    "Record" TEXT(98) COLLATE NOCASE CHECK(length("Record") <= 98)
);
CREATE UNIQUE INDEX "ArLoaded_RecordNumber" ON "ArLoaded" ("RecordNumber");

-- What each reconciliation posting posted, written in the posting's own transaction: the
-- reconciliation's identity (kept in its saved files), company, department, statement date and
-- file name, so a saved file left behind by a finished posting is refused when reloaded.
CREATE TABLE "PostedReconciliations" (
    "ReconciliationID" TEXT(38) COLLATE NOCASE CHECK(length("ReconciliationID") <= 38),
    "Company" LONG,
    "Department" LONG,
    "StatementDate" DATETIME,
    "FileName" TEXT(255) COLLATE NOCASE CHECK(length("FileName") <= 255),
    "PostedAt" DATETIME,
    "PostedBy" TEXT(50) COLLATE NOCASE CHECK(length("PostedBy") <= 50)
);
CREATE UNIQUE INDEX "PostedReconciliations_ReconciliationID" ON "PostedReconciliations" ("ReconciliationID");
CREATE INDEX "PostedReconciliations_Statement" ON "PostedReconciliations" ("Company", "Department", "StatementDate");
