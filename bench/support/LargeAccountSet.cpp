/*
 * Fills an account set by sending the engine blocks of SQL that loop over a counter and insert the
 * rows there. Products go first, then customers and employees, then notes; the first error stops
 * the rest. Every key, name, price and quantity is computed from the counter, so a note line names
 * its product by repeating the formula instead of looking the row up. The key functions give the
 * same texts on the C++ side, which means a change to a prefix or a width has to be made in both
 * places.
 */
#include "bench/support/LargeAccountSet.h"

#include "platform/db/Database.h"

#include <algorithm>

namespace benchdata {

namespace keys {
// The width here must equal the one given to lpad in the SQL: 7 gives "PL0007" in both. Counters
// must also fit that width, because lpad cuts a longer number while arg() keeps all its digits.
QString productClass(int i) { return QStringLiteral("PL%1").arg(i, 4, 10, QLatin1Char('0')); }
QString product(int i) { return QStringLiteral("SP%1").arg(i, 7, 10, QLatin1Char('0')); }
QString productName(int i)
{
    return QStringLiteral("商品%1").arg(i, 7, 10, QLatin1Char('0'));
}
QString customerClass(int i) { return QStringLiteral("WL%1").arg(i, 3, 10, QLatin1Char('0')); }
QString customer(int i) { return QStringLiteral("客户%1").arg(i, 6, 10, QLatin1Char('0')); }
QString employee(int i) { return QStringLiteral("员工%1").arg(i, 4, 10, QLatin1Char('0')); }
QString noteSerial(int i) { return QStringLiteral("N%1").arg(i, 11, 10, QLatin1Char('0')); }
} // namespace keys

namespace {

// The same formulas as keys:: above, written in the engine's SQL so the rows are made inside
// the server without a round trip per row.
const char kProductPrice[] = "cast(1 + mod(%1 * 37, 10000) / 100.00 as numeric(18,4))";

// Used for the product rows and again for the note lines, so a line carries the price of the
// product it names. Product 123 gives 123 * 37 = 4551, then 45.51 + 1 = 46.51; prices run from
// 1.00 to 100.99.
QString price(const QString &productExpr)
{
    return QString::fromLatin1(kProductPrice).arg(productExpr);
}

bool run(platform::db::Database &db, const QString &sql, QString *error)
{
    return db.execute(sql, {}, error);
}

// Runs body for [from, to) in slices, one statement and transaction each, so no single
// transaction holds millions of rows.
template <typename F> bool inSlices(int count, int slice, F &&body)
{
    // 45000 rows in slices of 20000 become [0, 20000), [20000, 40000) and [40000, 45000). A count
    // of zero runs nothing and succeeds; the first slice that fails ends the loop.
    for (int from = 0; from < count; from += slice) {
        if (!body(from, std::min(count, from + slice)))
            return false;
    }
    return true;
}

bool fillProducts(platform::db::Database &db, const LargeAccountSetSpec &spec, QString *error)
{
    // At least one root, since the SQL takes mod by this number. With 200 classes there are 20
    // roots: class 57 gets parent mod(57, 20) = 17, "PL0017", and level 2, while classes 0 to 19
    // have no parent. Roots have the lowest numbers, so a parent is inserted before its children.
    const int roots = std::max(1, spec.productClasses / 10);
    const QString classes = QStringLiteral(R"(
execute block as
  declare i integer = 0;
begin
  while (i < %1) do begin
    insert into spfl (lbbh, lbmc, flbh, cc)
      values ('PL' || lpad(:i, 4, '0'), '类别' || lpad(:i, 4, '0'),
              iif(:i < %2, null, 'PL' || lpad(mod(:i, %2), 4, '0')), iif(:i < %2, 1, 2));
    i = i + 1;
  end
end)")
                                .arg(spec.productClasses)
                                .arg(roots);
    if (spec.productClasses > 0 && !run(db, classes, error))
        return false;
    // Products are spread over the classes in turn: with 200 classes, product 4321 falls in class
    // 121, "PL0121". Without classes the column is null, which also keeps mod from dividing by
    // zero.
    return inSlices(spec.products, 50000, [&](int from, int to) {
        const QString sql = QStringLiteral(R"(
execute block as
  declare i integer = %1;
begin
  while (i < %2) do begin
    insert into spzl (id, spmc, xhgg, dw, dj, bz, lbbh, txm, jm)
      values ('SP' || lpad(:i, 7, '0'), '商品' || lpad(:i, 7, '0'), '型号' || mod(:i, 97),
              '个', %3, '', %4, '69' || lpad(:i, 11, '0'), 'SP' || :i);
    i = i + 1;
  end
end)")
                                .arg(from)
                                .arg(to)
                                .arg(price(QStringLiteral(":i")))
                                .arg(spec.productClasses > 0
                                         ? QStringLiteral("'PL' || lpad(mod(:i, %1), 4, '0')")
                                               .arg(spec.productClasses)
                                         : QStringLiteral("null"));
        return run(db, sql, error);
    });
}

bool fillPeople(platform::db::Database &db, const LargeAccountSetSpec &spec, QString *error)
{
    // One block with three loops that share the counter, hence the reset to 0 between them.
    // Customer 25 of 20 classes gets mod(25, 20) = 5, "WL005"; with no customer classes the column
    // is null. The arg() calls must follow the placeholder numbers, because each one fills the
    // lowest number still left.
    const QString sql = QStringLiteral(R"(
execute block as
  declare i integer = 0;
begin
  while (i < %1) do begin
    insert into wldwfl (lbbh, lbmc, flbh, cc)
      values ('WL' || lpad(:i, 3, '0'), '地区' || lpad(:i, 3, '0'), null, 1);
    i = i + 1;
  end
  i = 0;
  while (i < %2) do begin
    insert into wldwzl (id, dwmc, lxr, lxdh, lxdz, lbbh, jm)
      values ('W' || lpad(:i, 6, '0'), '客户' || lpad(:i, 6, '0'), '联系人' || :i,
              '0571-' || lpad(:i, 8, '0'), '浙江省杭州市文三路' || :i || '号',
              %4, 'KH' || :i);
    i = i + 1;
  end
  i = 0;
  while (i < %3) do begin
    insert into ygzl (id, ygxm, xb, kdl) values ('Y' || lpad(:i, 4, '0'),
      '员工' || lpad(:i, 4, '0'), iif(mod(:i, 2) = 0, '男', '女'), 0);
    i = i + 1;
  end
end)")
                            .arg(spec.customerClasses)
                            .arg(spec.customers)
                            .arg(spec.employees)
                            .arg(spec.customerClasses > 0
                                     ? QStringLiteral("'WL' || lpad(mod(:i, %1), 3, '0')")
                                           .arg(spec.customerClasses)
                                     : QStringLiteral("null"));
    return run(db, sql, error);
}

bool fillNotes(platform::db::Database &db, const LargeAccountSetSpec &spec, QString *error)
{
    // Comes before the check below, so a set without notes may also have no customers or
    // employees.
    if (spec.notes <= 0)
        return true;
    // The SQL takes mod by all three counts to choose a name, so none may be zero. `error` is
    // written without a test and must not be null.
    if (spec.products <= 0 || spec.customers <= 0 || spec.employees <= 0) {
        *error = QStringLiteral("notes need products, customers and employees");
        return false;
    }
    // Note i gets minLines + mod(i, spread) lines: for 2 to 5 lines the spread is 4, and note 7
    // has 2 + 3 = 5. If maxLines is below minLines the spread is held at 1 and each note gets
    // minLines.
    const int spread = std::max(1, spec.maxLines - spec.minLines + 1);
    // The day offset is i * days / notes in whole numbers: with 10000 notes over 1095 days, note
    // 5000 gets offset 547, which is 2025-07-01. The offset stays below `days` because i is below
    // `notes`. The counter is a bigint, so the product does not overflow before the division.
    return inSlices(spec.notes, 20000, [&](int from, int to) {
        const QString sql = QStringLiteral(R"(
execute block as
  declare i bigint = %1;
  declare j integer;
  declare n integer;
  declare p bigint;
  declare dj numeric(18,4);
  declare sl numeric(18,4);
  declare total numeric(18,4);
  declare lsh varchar(20);
  declare ywrq date;
begin
  while (i < %2) do begin
    lsh = 'N' || lpad(:i, 11, '0');
    ywrq = dateadd(cast(:i * %3 / %4 as integer) day to date '%5');
    insert into shdzb (lsh, djbh, wldw, dflxr, dfdh, dfdz, jsr, yf, djje, yhje, yjje, ywrq,
                       lrsj, lry, bz, wldwxx, wlxx, yx, ysh, shr)
      values (:lsh, 'SHD' || lpad(:i, 10, '0'), '客户' || lpad(mod(:i * 7, %6), 6, '0'),
              '收货人', '13800000000', '送货地址' || :i, '员工' || lpad(mod(:i, %7), 4, '0'),
              0, 0, 0, 0, :ywrq, dateadd(mod(:i, 36000) second to cast(:ywrq as timestamp)),
              '管理员', '', 0, 0, iif(mod(:i, 20) = 19, 0, 1), iif(mod(:i, 3) = 2, 0, 1),
              iif(mod(:i, 3) = 2, null, '管理员'));
    n = %8 + mod(:i, %9);
    j = 1;
    total = 0;
    while (j <= n) do begin
      p = mod(:i * 31 + :j * 7919, %10);
      dj = %11;
      sl = 1 + mod(:i + :j, 10);
      insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz)
        values (:lsh, :j, '商品' || lpad(:p, 7, '0'), '型号' || mod(:p, 97), '个', :dj, :sl,
                :dj * :sl, '');
      total = total + :dj * :sl;
      j = j + 1;
    end
    update shdzb set djje = :total, yjje = iif(mod(:i, 4) = 0, :total, 0) where lsh = :lsh;
    i = i + 1;
  end
end)")
                                .arg(from)
                                .arg(to)
                                .arg(spec.days)
                                .arg(spec.notes)
                                .arg(spec.firstDay.toString(QStringLiteral("yyyy-MM-dd")))
                                .arg(spec.customers)
                                .arg(spec.employees)
                                .arg(spec.minLines)
                                .arg(spread)
                                .arg(spec.products)
                                .arg(price(QStringLiteral(":p")));
        return run(db, sql, error);
    });
}

} // namespace

bool fillAccountSet(platform::db::Database &db, const LargeAccountSetSpec &spec, QString *error)
{
    // Notes come last because their lines and headers name products, customers and employees by
    // formula, and nothing in the SQL checks that those rows exist.
    return fillProducts(db, spec, error) && fillPeople(db, spec, error)
           && fillNotes(db, spec, error);
}

} // namespace benchdata
