-- The registry of account sets. One row per set; the set's file is
-- data/<DBName>.MDB. DBPwd holds the hash of the set's own password.
CREATE TABLE MultiDBTable (
  DBName TEXT COLLATE NOCASE NOT NULL PRIMARY KEY,
  DBData TEXT,
  DBPwd TEXT,
  DBNote TEXT COLLATE NOCASE
);
