/* Account-set database (data.mdb): one per company.
   Dialect 3, UTF8; text compares without regard to case (UNICODE_CI), money is NUMERIC(18,4).
   The database itself is created by the caller (page size 16384, default character set UTF8);
   this script only defines its objects, so isql-fb and the template builder both run it. */

SET SQL DIALECT 3;

/* Every text column without its own collation compares case-insensitively: the numbering
   rule "SHDZBST" must be found as "Shdzbst" and "shdzbst" alike. */
ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_CI;

/* Keys are clock stamps of 14 to 17 digits, Excel imports add a running number. */
CREATE DOMAIN ID_HAO AS VARCHAR(32) CHARACTER SET UTF8 COLLATE UNICODE_CI;
CREATE DOMAIN SANG_PIN_MIN_CEN AS VARCHAR(100) CHARACTER SET UTF8 COLLATE UNICODE_CI;
CREATE DOMAIN SANG_PIN_XIN_HAO AS VARCHAR(100) CHARACTER SET UTF8 COLLATE UNICODE_CI;
CREATE DOMAIN JI_LIANG_DAN_WEI AS VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI;
CREATE DOMAIN JIN_E AS NUMERIC(18,4);

/* Raised when an operator who may log in would be deleted; clients look for its name. */
CREATE EXCEPTION CtrlMemberCanNotDelete
  'CtrlMemberCanNotDelete: 可登录的操作员不能删除，请先取消其登录权限';

/* Classification trees.  A parent's deletion removes the whole subtree, and through the
   record tables' cascades every record filed under it. */
CREATE TABLE SPFL (
  LBBH ID_HAO NOT NULL,
  LBMC VARCHAR(10),
  FLBH ID_HAO,
  CC INTEGER,
  CONSTRAINT PK_SPFL PRIMARY KEY (LBBH),
  CONSTRAINT FK_SPFL_FLBH FOREIGN KEY (FLBH) REFERENCES SPFL (LBBH) ON DELETE CASCADE,
  CONSTRAINT UNQ_SPFL_FLBH_LBMC UNIQUE (FLBH, LBMC)
);

CREATE TABLE WLDWFL (
  LBBH ID_HAO NOT NULL,
  LBMC VARCHAR(10),
  FLBH ID_HAO,
  CC INTEGER,
  CONSTRAINT PK_WLDWFL PRIMARY KEY (LBBH),
  CONSTRAINT FK_WLDWFL_FLBH FOREIGN KEY (FLBH) REFERENCES WLDWFL (LBBH) ON DELETE CASCADE,
  CONSTRAINT UNQ_WLDWFL_FLBH_LBMC UNIQUE (FLBH, LBMC)
);

CREATE TABLE YGFL (
  LBBH ID_HAO NOT NULL,
  LBMC VARCHAR(10),
  FLBH ID_HAO,
  CC INTEGER,
  CONSTRAINT PK_YGFL PRIMARY KEY (LBBH),
  CONSTRAINT FK_YGFL_FLBH FOREIGN KEY (FLBH) REFERENCES YGFL (LBBH) ON DELETE CASCADE,
  CONSTRAINT UNQ_YGFL_FLBH_LBMC UNIQUE (FLBH, LBMC)
);

/* Products.  BZ and JM keep the widths the product procedure returns them in. */
CREATE TABLE SPZL (
  ID ID_HAO NOT NULL,
  SPMC SANG_PIN_MIN_CEN,
  XHGG SANG_PIN_XIN_HAO,
  DW JI_LIANG_DAN_WEI,
  DJ JIN_E DEFAULT 0,
  BZ VARCHAR(50),
  LBBH ID_HAO,
  TXM VARCHAR(100) CHARACTER SET UTF8 COLLATE UNICODE_CI,
  JM VARCHAR(50),
  CONSTRAINT PK_SPZL PRIMARY KEY (ID),
  CONSTRAINT FK_SPZL_LBBH_SPFL FOREIGN KEY (LBBH) REFERENCES SPFL (LBBH) ON DELETE CASCADE,
  CONSTRAINT UNQ_SPZL_txm UNIQUE (TXM)
);
/* Note lines name their product by name and model. */
CREATE INDEX IDX_SPZL_SPMC_XHGG ON SPZL (SPMC, XHGG);
CREATE INDEX IDX_SPZL_JM ON SPZL (JM);
/* The lists open sorted by name, newest letters first: a page is read along this index
   instead of sorting the whole table. */
CREATE DESCENDING INDEX IDX_SPZL_SPMC_DESC ON SPZL (SPMC);

/* Customers and carriers. */
CREATE TABLE WLDWZL (
  ID ID_HAO NOT NULL,
  DWMC VARCHAR(100),
  KHH VARCHAR(100),
  ZH VARCHAR(100),
  SH VARCHAR(100),
  LXR VARCHAR(50),
  LXDH VARCHAR(100),
  CZ VARCHAR(50),
  LXDZ VARCHAR(200),
  DZYX VARCHAR(100),
  BZ VARCHAR(200),
  LBBH ID_HAO,
  JM VARCHAR(50),
  QCYS JIN_E DEFAULT 0,
  QCYF JIN_E DEFAULT 0,
  CONSTRAINT PK_WLDWZL PRIMARY KEY (ID),
  CONSTRAINT UNQ_WLDWZL_DWMC UNIQUE (DWMC),
  CONSTRAINT FK_WLDWZL_LBBH_WLDWFL FOREIGN KEY (LBBH) REFERENCES WLDWFL (LBBH)
    ON DELETE CASCADE
);
CREATE INDEX IDX_WLDWZL_JM ON WLDWZL (JM);
CREATE DESCENDING INDEX IDX_WLDWZL_DWMC_DESC ON WLDWZL (DWMC);

/* Employees; KDL = 1 marks an operator who may log in. */
CREATE TABLE YGZL (
  ID ID_HAO NOT NULL,
  YGXM VARCHAR(50),
  XB VARCHAR(4),
  CSRQ DATE,
  RQRQ DATE,
  SFZH VARCHAR(30),
  SJHM VARCHAR(30),
  DZYJ VARCHAR(100),
  BZ VARCHAR(200),
  LBBH ID_HAO,
  JM VARCHAR(50),
  KDL INTEGER DEFAULT 0 NOT NULL,
  MM VARCHAR(128),
  QX VARCHAR(300),
  CONSTRAINT PK_YGZL PRIMARY KEY (ID),
  CONSTRAINT UNQ_YGZL_YGXM UNIQUE (YGXM),
  CONSTRAINT FK_YGZL_LBBH_YGFL FOREIGN KEY (LBBH) REFERENCES YGFL (LBBH) ON DELETE CASCADE
);
CREATE INDEX IDX_YGZL_JM ON YGZL (JM);
CREATE DESCENDING INDEX IDX_YGZL_YGXM_DESC ON YGZL (YGXM);

/* System settings: zero or one row.  The settings window replaces the row by a delete and
   an insert; the constant key keeps two such replacements at once from leaving two rows. */
CREATE TABLE XTSZ (
  ID INTEGER DEFAULT 1 NOT NULL,
  DJXSW INTEGER,
  SLXSW INTEGER,
  JEXSW INTEGER,
  GSM VARCHAR(100),
  GSDZ VARCHAR(200),
  LXR VARCHAR(50),
  DH VARCHAR(50),
  CZ VARCHAR(50),
  YB VARCHAR(20),
  WZ VARCHAR(100),
  YJ VARCHAR(100),
  ZDJXSP INTEGER,
  ZDJXYG INTEGER,
  ZDJXWLDW INTEGER,
  CONSTRAINT PK_XTSZ PRIMARY KEY (ID),
  CONSTRAINT CHK_XTSZ_ID CHECK (ID = 1)
);

/* Document numbering rules, one per document view. */
CREATE TABLE BHGZ (
  STM VARCHAR(50) NOT NULL,
  QZ VARCHAR(20),
  BHW VARCHAR(4),
  CONSTRAINT PK_BHGZ PRIMARY KEY (STM),
  CONSTRAINT UNQ1_BHGZ UNIQUE (QZ)
);

/* Delivery notes.  The references to customers and employees refuse deletes of rows in use;
   renaming a customer or an employee carries over to the notes that name it.  Constraint names
   carry "wldw" and "ygzl", the words the client looks for in a refusal. */
CREATE TABLE SHDZB (
  LSH VARCHAR(20) NOT NULL,
  DJBH VARCHAR(30),
  DDH VARCHAR(100),
  WLDW VARCHAR(100),
  DFLXR VARCHAR(50),
  DFDH VARCHAR(100),
  DFDZ VARCHAR(200),
  JSR VARCHAR(50),
  CYDW VARCHAR(100),
  CYR VARCHAR(50),
  CYDH VARCHAR(100),
  YDHM VARCHAR(100),
  YF JIN_E DEFAULT 0,
  DJJE JIN_E DEFAULT 0,
  YHJE JIN_E DEFAULT 0,
  YJJE JIN_E DEFAULT 0,
  FPHM VARCHAR(100),
  YWRQ DATE,
  LRSJ TIMESTAMP,
  LRY VARCHAR(50),
  BZ VARCHAR(200),
  WLDWXX INTEGER DEFAULT 0,
  WLXX INTEGER DEFAULT 0,
  YX INTEGER DEFAULT 1 NOT NULL,
  YSH INTEGER DEFAULT 0 NOT NULL,
  SHR VARCHAR(50),
  SHSJ TIMESTAMP,
  CONSTRAINT PK_SHDZB PRIMARY KEY (LSH),
  CONSTRAINT UNQ_SHDZB_DJBH UNIQUE (DJBH),
  CONSTRAINT FK_SHDZB_WLDW FOREIGN KEY (WLDW) REFERENCES WLDWZL (DWMC) ON UPDATE CASCADE,
  CONSTRAINT FK_SHDZB_CYDW_WLDW FOREIGN KEY (CYDW) REFERENCES WLDWZL (DWMC)
    ON UPDATE CASCADE,
  CONSTRAINT FK_SHDZB_JSR_YGZL FOREIGN KEY (JSR) REFERENCES YGZL (YGXM) ON UPDATE CASCADE
);
CREATE INDEX IDX_SHDZB_YWRQ ON SHDZB (YWRQ);
/* The note list reads its default page newest serial first along an index instead of sorting
   every note, takes the last business date for its date tree, and filters a year or a month
   by "extract(year / month from ywrq)", which only an index on that expression serves. */
CREATE DESCENDING INDEX IDX_SHDZB_LSH_DESC ON SHDZB (LSH);
CREATE DESCENDING INDEX IDX_SHDZB_YWRQ_DESC ON SHDZB (YWRQ);
CREATE INDEX IDX_SHDZB_YWRQ_YEAR ON SHDZB COMPUTED BY (EXTRACT(YEAR FROM YWRQ));
CREATE INDEX IDX_SHDZB_YWRQ_MONTH ON SHDZB COMPUTED BY (EXTRACT(MONTH FROM YWRQ));

/* Delivery-note lines; they go with their note. */
CREATE TABLE SHDCB (
  LSH VARCHAR(20) NOT NULL,
  XH INTEGER NOT NULL,
  SPMC SANG_PIN_MIN_CEN,
  XHGG SANG_PIN_XIN_HAO,
  DW JI_LIANG_DAN_WEI,
  DJ JIN_E DEFAULT 0,
  SL JIN_E DEFAULT 0,
  JE JIN_E DEFAULT 0,
  BZ VARCHAR(200),
  CONSTRAINT PK_SHDCB PRIMARY KEY (LSH, XH),
  CONSTRAINT FK_SHDCB_LSH FOREIGN KEY (LSH) REFERENCES SHDZB (LSH)
    ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IDX_SHDCB_SPMC_XHGG ON SHDCB (SPMC, XHGG);

/* Print templates: one per type and name. */
CREATE TABLE DYMB (
  MBLX VARCHAR(50) NOT NULL,
  MBM VARCHAR(100) NOT NULL,
  MB BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_DYMB PRIMARY KEY (MBLX, MBM)
);

/* Empty optional references are stored as null: the clients send '' for "none" in places
   (a note without carrier, an imported product without barcode), and a reference or a unique
   barcode must not refuse that. */
SET TERM ^ ;

CREATE TRIGGER SPFL_BIU0 FOR SPFL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.FLBH = '') THEN NEW.FLBH = NULL;
END^

CREATE TRIGGER WLDWFL_BIU0 FOR WLDWFL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.FLBH = '') THEN NEW.FLBH = NULL;
END^

CREATE TRIGGER YGFL_BIU0 FOR YGFL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.FLBH = '') THEN NEW.FLBH = NULL;
END^

CREATE TRIGGER SPZL_BIU0 FOR SPZL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.LBBH = '') THEN NEW.LBBH = NULL;
  IF (NEW.TXM = '') THEN NEW.TXM = NULL;
END^

CREATE TRIGGER WLDWZL_BIU0 FOR WLDWZL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.LBBH = '') THEN NEW.LBBH = NULL;
END^

CREATE TRIGGER YGZL_BIU0 FOR YGZL ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.LBBH = '') THEN NEW.LBBH = NULL;
END^

/* Operators are protected also against the cascade of a classification delete. */
CREATE TRIGGER YGZL_BD0 FOR YGZL ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (OLD.KDL = 1) THEN EXCEPTION CtrlMemberCanNotDelete;
END^

CREATE TRIGGER SHDZB_BIU0 FOR SHDZB ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  IF (NEW.CYDW = '') THEN NEW.CYDW = NULL;
END^

SET TERM ; ^

/* Notes for lists, numbering and statistics.  Partner and handler come from subqueries
   (names are unique) rather than outer joins: an outer join would keep the engine from
   reaching a note by its key when SHDMXST joins its lines to it, so every price look-up of
   one product would read every note; and the note list's count reads the notes alone. */
CREATE VIEW SHDZBST (
  LSH, DJBH, DDH, WLDW, DFLXR, DFDH, DFDZ, JSR, CYDW, CYR, CYDH, YDHM, YF, DJJE, YHJE, YJJE,
  FPHM, YWRQ, LRSJ, LRY, BZ, WLDWXX, WLXX, YX, YSH, SHR, SHSJ,
  BDYS, YJYE, YJQ, WLDWID, WLDWLBBH, JSRID, JSRLBBH
) AS
SELECT Z.LSH, Z.DJBH, Z.DDH, Z.WLDW, Z.DFLXR, Z.DFDH, Z.DFDZ, Z.JSR, Z.CYDW, Z.CYR, Z.CYDH,
       Z.YDHM, Z.YF, Z.DJJE, Z.YHJE, Z.YJJE, Z.FPHM, Z.YWRQ, Z.LRSJ, Z.LRY, Z.BZ, Z.WLDWXX,
       Z.WLXX, Z.YX, Z.YSH, Z.SHR, Z.SHSJ,
       COALESCE(Z.DJJE, 0) - COALESCE(Z.YHJE, 0),
       COALESCE(Z.DJJE, 0) - COALESCE(Z.YHJE, 0) - COALESCE(Z.YJJE, 0),
       CASE WHEN COALESCE(Z.DJJE, 0) - COALESCE(Z.YHJE, 0) - COALESCE(Z.YJJE, 0) <= 0
            THEN 1 ELSE 0 END,
       (SELECT W.ID FROM WLDWZL W WHERE W.DWMC = Z.WLDW),
       (SELECT W.LBBH FROM WLDWZL W WHERE W.DWMC = Z.WLDW),
       (SELECT Y.ID FROM YGZL Y WHERE Y.YGXM = Z.JSR),
       (SELECT Y.LBBH FROM YGZL Y WHERE Y.YGXM = Z.JSR)
FROM SHDZB Z;

/* Over one table the view would take changes; notes change only through SHDZB. */
CREATE EXCEPTION VIEW_READ_ONLY 'cannot update read-only view';
SET TERM ^ ;
CREATE TRIGGER SHDZBST_BIUD0 FOR SHDZBST ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS
BEGIN
  EXCEPTION VIEW_READ_ONLY;
END^
SET TERM ; ^

/* One row per note line.  Products are not unique by name and model, so the product's
   classification is the first match rather than a join that would repeat lines. */
CREATE VIEW SHDMXST (
  LSH, XH, SPMC, XHGG, DW, DJ, SL, JE, BZ,
  DJBH, DDH, WLDW, JSR, YWRQ, YSH, YX, YJQ, WLDWLBBH, JSRLBBH, SPLBBH
) AS
SELECT C.LSH, C.XH, C.SPMC, C.XHGG, C.DW, C.DJ, C.SL, C.JE, C.BZ,
       Z.DJBH, Z.DDH, Z.WLDW, Z.JSR, Z.YWRQ, Z.YSH, Z.YX, Z.YJQ, Z.WLDWLBBH, Z.JSRLBBH,
       (SELECT FIRST 1 S.LBBH FROM SPZL S
        WHERE S.SPMC = C.SPMC AND S.XHGG IS NOT DISTINCT FROM C.XHGG
        ORDER BY S.ID)
FROM SHDCB C
JOIN SHDZBST Z ON Z.LSH = C.LSH;

/* Record procedures: the record and its classification path under the root name V_SY,
   every name closed by '\'.  The walk stops at a missing row and after 1000 levels, so a
   damaged tree cannot hold a server thread for ever. */
SET TERM ^ ;

CREATE PROCEDURE FUN_SPXQ (
    V_ID ID_HAO,
    V_SY Varchar(10) )
RETURNS (
    ID ID_HAO,
    SPMC SANG_PIN_MIN_CEN,
    XHGG SANG_PIN_XIN_HAO,
    txm varchar(100),
    DW JI_LIANG_DAN_WEI,
    DJ Numeric(18,4),
    BZ Varchar(50),
    LBBH ID_HAO,
    LBPATH Varchar(3200),
    JM Varchar(50) )
AS
declare variable PATH varchar(3200) collate UNICODE_CI;
declare variable LAST_LBBH ID_HAO collate UNICODE_CI;
declare variable LAST_FLBH ID_HAO collate UNICODE_CI;
declare variable LAST_NAME varchar(10) collate UNICODE_CI;
declare variable DEPTH integer;
begin
  select id, spmc, xhgg, txm, dw, dj, bz, lbbh, jm from spzl where id = :v_id
    into :id, :spmc, :xhgg, :txm, :dw, :dj, :bz, :lbbh, :jm;
  if (row_count = 0) then
    exit;
  if (lbbh = '') then
    exit;
  last_lbbh = lbbh;
  path = '';
  depth = 0;
  while (last_lbbh <> '' and depth < 1000) do
  begin
    last_flbh = null;
    last_name = null;
    select lbbh, flbh, lbmc from spfl where lbbh = :last_lbbh
      into :last_lbbh, :last_flbh, :last_name;
    path = coalesce(last_name, '') || '\' || path;
    last_lbbh = last_flbh;
    depth = depth + 1;
  end
  lbpath = v_sy || '\' || path;
  suspend;
end^

CREATE PROCEDURE FUN_WLDWXQ (
    V_ID ID_HAO,
    V_SY Varchar(10) )
RETURNS (
    JM TYPE OF COLUMN WLDWZL.JM,
    DWMC TYPE OF COLUMN WLDWZL.DWMC,
    LBBH ID_HAO,
    LXR TYPE OF COLUMN WLDWZL.LXR,
    LXDH TYPE OF COLUMN WLDWZL.LXDH,
    CZ TYPE OF COLUMN WLDWZL.CZ,
    LXDZ TYPE OF COLUMN WLDWZL.LXDZ,
    DZYX TYPE OF COLUMN WLDWZL.DZYX,
    KHH TYPE OF COLUMN WLDWZL.KHH,
    ZH TYPE OF COLUMN WLDWZL.ZH,
    SH TYPE OF COLUMN WLDWZL.SH,
    BZ TYPE OF COLUMN WLDWZL.BZ,
    LBPATH Varchar(3200) )
AS
declare variable PATH varchar(3200) collate UNICODE_CI;
declare variable LAST_LBBH ID_HAO collate UNICODE_CI;
declare variable LAST_FLBH ID_HAO collate UNICODE_CI;
declare variable LAST_NAME varchar(10) collate UNICODE_CI;
declare variable DEPTH integer;
begin
  select jm, dwmc, lbbh, lxr, lxdh, cz, lxdz, dzyx, khh, zh, sh, bz from wldwzl
    where id = :v_id
    into :jm, :dwmc, :lbbh, :lxr, :lxdh, :cz, :lxdz, :dzyx, :khh, :zh, :sh, :bz;
  if (row_count = 0) then
    exit;
  if (lbbh = '') then
    exit;
  last_lbbh = lbbh;
  path = '';
  depth = 0;
  while (last_lbbh <> '' and depth < 1000) do
  begin
    last_flbh = null;
    last_name = null;
    select lbbh, flbh, lbmc from wldwfl where lbbh = :last_lbbh
      into :last_lbbh, :last_flbh, :last_name;
    path = coalesce(last_name, '') || '\' || path;
    last_lbbh = last_flbh;
    depth = depth + 1;
  end
  lbpath = v_sy || '\' || path;
  suspend;
end^

CREATE PROCEDURE FUN_YGXXXQ (
    V_ID ID_HAO,
    V_SY Varchar(10) )
RETURNS (
    JM TYPE OF COLUMN YGZL.JM,
    YGXM TYPE OF COLUMN YGZL.YGXM,
    XB TYPE OF COLUMN YGZL.XB,
    LBBH ID_HAO,
    CSRQ DATE,
    RQRQ DATE,
    SFZH TYPE OF COLUMN YGZL.SFZH,
    SJHM TYPE OF COLUMN YGZL.SJHM,
    DZYJ TYPE OF COLUMN YGZL.DZYJ,
    BZ TYPE OF COLUMN YGZL.BZ,
    LBPATH Varchar(3200) )
AS
declare variable PATH varchar(3200) collate UNICODE_CI;
declare variable LAST_LBBH ID_HAO collate UNICODE_CI;
declare variable LAST_FLBH ID_HAO collate UNICODE_CI;
declare variable LAST_NAME varchar(10) collate UNICODE_CI;
declare variable DEPTH integer;
begin
  select jm, ygxm, xb, lbbh, csrq, rqrq, sfzh, sjhm, dzyj, bz from ygzl where id = :v_id
    into :jm, :ygxm, :xb, :lbbh, :csrq, :rqrq, :sfzh, :sjhm, :dzyj, :bz;
  if (row_count = 0) then
    exit;
  if (lbbh = '') then
    exit;
  last_lbbh = lbbh;
  path = '';
  depth = 0;
  while (last_lbbh <> '' and depth < 1000) do
  begin
    last_flbh = null;
    last_name = null;
    select lbbh, flbh, lbmc from ygfl where lbbh = :last_lbbh
      into :last_lbbh, :last_flbh, :last_name;
    path = coalesce(last_name, '') || '\' || path;
    last_lbbh = last_flbh;
    depth = depth + 1;
  end
  lbpath = v_sy || '\' || path;
  suspend;
end^

SET TERM ; ^

COMMIT;
