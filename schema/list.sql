/* Account-set list database (main.mdb) of the server's data folder.
   Dialect 3, UTF8, text compared without regard to case (UNICODE_CI). */

SET SQL DIALECT 3;

ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_CI;

/* One row per account set.  Names and folders are unique without regard to case; a folder
   is lower-case ASCII letters and digits only, because it becomes a path on the server. */
CREATE TABLE ZTLB (
  ZTM VARCHAR(50) NOT NULL,
  ZTDIR VARCHAR(50) NOT NULL,
  BZ VARCHAR(200),
  JLRQ TIMESTAMP,
  CONSTRAINT PK_ZTLB PRIMARY KEY (ZTM),
  CONSTRAINT UNQ_ZTLB_ZTDIR UNIQUE (ZTDIR),
  CONSTRAINT CHK_ZTLB_ZTDIR CHECK (ZTDIR COLLATE UTF8 SIMILAR TO '[a-z0-9]+')
);

/* The administration password, exactly one row.  MM holds an Argon2id hash in libsodium's
   text form ("$argon2id$..."); a value of another form is the clear text of an earlier
   installation. */
CREATE TABLE ZTGLMM (
  ID INTEGER DEFAULT 1 NOT NULL,
  MM VARCHAR(255),
  CONSTRAINT PK_ZTGLMM PRIMARY KEY (ID),
  CONSTRAINT CHK_ZTGLMM_ID CHECK (ID = 1)
);

COMMIT;
