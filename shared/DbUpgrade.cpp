/*
 * Supplies the statements that add the txm column to SPZL and make FUN_SPXQ return it. The
 * procedure is kept as separate lines and joined into one statement when the list is asked for.
 */
#include "shared/DbUpgrade.h"

#include <QString>

namespace {

// The products' detail procedure with the barcode column.  It is the account-set schema's
// own text, which stops at a missing or cyclic classification instead of looping.
const char *const FunSpxqLines[] = {
    "ALTER PROCEDURE FUN_SPXQ (",
    "    V_ID ID_HAO,",
    "    V_SY Varchar(10) )",
    "RETURNS (",
    "    ID ID_HAO,",
    "    SPMC SANG_PIN_MIN_CEN,",
    "    XHGG SANG_PIN_XIN_HAO,",
    "    txm varchar(100),",
    "    DW JI_LIANG_DAN_WEI,",
    "    DJ Numeric(18,4),",
    "    BZ Varchar(50),",
    "    LBBH ID_HAO,",
    "    LBPATH Varchar(3200),",
    "    JM Varchar(50) )",
    "AS",
    "declare variable PATH varchar(3200) collate UNICODE_CI;",
    "declare variable LAST_LBBH ID_HAO collate UNICODE_CI;",
    "declare variable LAST_FLBH ID_HAO collate UNICODE_CI;",
    "declare variable LAST_NAME varchar(10) collate UNICODE_CI;",
    "declare variable DEPTH integer;",
    "begin",
    "  select id, spmc, xhgg, txm, dw, dj, bz, lbbh, jm from spzl where id = :v_id",
    "    into :id, :spmc, :xhgg, :txm, :dw, :dj, :bz, :lbbh, :jm;",
    "  if (row_count = 0) then",
    "    exit;",
    "  if (lbbh = '') then",
    "    exit;",
    "  last_lbbh = lbbh;",
    "  path = '';",
    "  depth = 0;",
    "  while (last_lbbh <> '' and depth < 1000) do",
    "  begin",
    "    last_flbh = null;",
    "    last_name = null;",
    "    select lbbh, flbh, lbmc from spfl where lbbh = :last_lbbh",
    "      into :last_lbbh, :last_flbh, :last_name;",
    "    path = coalesce(last_name, '') || '\\' || path;",
    "    last_lbbh = last_flbh;",
    "    depth = depth + 1;",
    "  end",
    "  lbpath = v_sy || '\\' || path;",
    "  suspend;",
    "end",
};

} // namespace

// The order matters: the constraint and the procedure both name txm, so the column has to be added
// first. In the procedure, each round puts the parent's name in front of the path: for class B
// under A, path is "B\" and then "A\B\", and v_sy with a backslash goes before that.
QStringList DbStructUpgradeSqls()
{
    QStringList lines;
    // The doubled backslashes in the array are C++ escapes; the database receives single ones.
    for (const char *line : FunSpxqLines)
        lines << QString::fromUtf8(line);
    return {QStringLiteral("ALTER TABLE SPZL ADD txm Varchar(100) CHARACTER SET UTF8 COLLATE "
                           "UNICODE_CI"),
            QStringLiteral("alter table SPZL add constraint UNQ_SPZL_txm unique (TXM);"),
            lines.join(QStringLiteral("\r\n"))};
}
