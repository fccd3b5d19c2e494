/* The client's local copy of the print templates (dymb.mdb in the client's folder of an
   account set), refilled from the server at every start-up.
   Dialect 3, UTF8, text compared without regard to case (UNICODE_CI). */

SET SQL DIALECT 3;

ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_CI;

/* Same columns and key as the server's table: one template per type and name. */
CREATE TABLE DYMB (
  MBLX VARCHAR(50) NOT NULL,
  MBM VARCHAR(100) NOT NULL,
  MB BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_DYMB PRIMARY KEY (MBLX, MBM)
);

COMMIT;
