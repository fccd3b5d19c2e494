#pragma once

// Six delivery notes on a real account set, for the clause, settlement and amount tests.
//
// | lsh | djbh | customer | handler | djje | yhje | yjje | ywrq       | yx | ysh |
// | N01 | D01  | 客A      | 张三    | 100  | 0    | 100  | 2024-01-05 | 1  | 1   |
// | N02 | D02  | 客A      | 张三    | 100  | 10   | 0    | 2024-01-20 | 1  | 0   |
// | N03 | D03  | 客B      | 李四    | 50   | 0    | 20   | 2024-02-10 | 1  | 1   |
// | N04 | D04  | 客'C     | 李四    | 80   | 0    | 80   | 2025-03-01 | 1  | 0   |
// | N05 | D05  | 客B      | 张三    | 60   | 0    | 0    | 2025-03-31 | 1  | 1   |
// | N06 | D06  | 客A      | 李四    | 70   | 0    | 0    | 2025-12-31 | 0  | 1   |
// Customer classes K1 > K2: 客A in K1, 客B in K2, 客'C in none; 张三 in employee class G1.

#include <QStringList>

namespace doctest {

inline QStringList seedNotes()
{
    QStringList sql{
        "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('K1', '批发', null, 1)",
        "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('K2', '批发二', 'K1', 2)",
        "insert into ygfl (lbbh, lbmc, flbh, cc) values ('G1', '业务', null, 1)",
        "insert into wldwzl (id, dwmc, lbbh) values ('w1', '客A', 'K1')",
        "insert into wldwzl (id, dwmc, lbbh) values ('w2', '客B', 'K2')",
        "insert into wldwzl (id, dwmc, lbbh) values ('w3', '客''C', null)",
        "insert into ygzl (id, ygxm, kdl, lbbh) values ('y1', '张三', 0, 'G1')",
        "insert into ygzl (id, ygxm, kdl, lbbh) values ('y2', '李四', 0, null)",
    };
    const char *notes[] = {
        "'N01', 'D01', '客A', '张三', 100, 0, 100, '2024-01-05', 1, 1",
        "'N02', 'D02', '客A', '张三', 100, 10, 0, '2024-01-20', 1, 0",
        "'N03', 'D03', '客B', '李四', 50, 0, 20, '2024-02-10', 1, 1",
        "'N04', 'D04', '客''C', '李四', 80, 0, 80, '2025-03-01', 1, 0",
        "'N05', 'D05', '客B', '张三', 60, 0, 0, '2025-03-31', 1, 1",
        "'N06', 'D06', '客A', '李四', 70, 0, 0, '2025-12-31', 0, 1",
    };
    for (const char *n : notes)
        sql << QStringLiteral("insert into shdzb (lsh, djbh, wldw, jsr, djje, yhje, yjje, ywrq, "
                              "yx, ysh) values (%1)")
                   .arg(QString::fromUtf8(n));
    sql << "insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('N01', 1, '螺丝', 10, 4, 40)"
        << "insert into shdcb (lsh, xh, spmc, dj, sl, je) values ('N01', 2, '螺母', 20, 3, 60)";
    return sql;
}

} // namespace doctest
