-- The base categories of a new ledger. The chart of accounts window cannot create base
-- categories, and the reports walk the top categories 001_ to 005_ by number:
-- 001_ assets (cash and bank accounts), 002_ liabilities, 003_ equity, 004_ income, 005_ expense.
INSERT INTO "Category" ("Key", "SubOf", "CategoryDescription", "Sequence") VALUES ('001_', '0_', 'Assets', 1);
INSERT INTO "Category" ("Key", "SubOf", "CategoryDescription", "Sequence") VALUES ('002_', '0_', 'Liabilities', 2);
INSERT INTO "Category" ("Key", "SubOf", "CategoryDescription", "Sequence") VALUES ('003_', '0_', 'Equity', 3);
INSERT INTO "Category" ("Key", "SubOf", "CategoryDescription", "Sequence") VALUES ('004_', '0_', 'Income', 4);
INSERT INTO "Category" ("Key", "SubOf", "CategoryDescription", "Sequence") VALUES ('005_', '0_', 'Expenses', 5);
