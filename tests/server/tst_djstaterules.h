// What each change does to a delivery note of a given yx/ysh; one table for the routine and
// for the remote methods that wrap it.
#pragma once

#include <QString>
#include <QStringList>
#include <QTest>

#include <span>

struct DjStateRule
{
    const char *method;
    int yx, ysh; // yx -1: no such note
    bool ok;
    const char *reStr;
    const char *after; // "yx|ysh|shr|bz" or "<none>"
};

inline std::span<const DjStateRule> djStateRules()
{
    static const DjStateRule rows[] = {
        // saving an edited note
        {"modify", 1, 0, true, "", "1|0|<null>|edited"},
        {"modify", 1, 1, false, "此单据已审核，如需修改请先反审本单！", "1|1|<null>|<null>"},
        {"modify", 0, 0, false, "此单据已作废！", "0|0|<null>|<null>"},
        {"modify", 0, 1, false, "此单据已作废！", "0|1|<null>|<null>"},
        {"modify", -1, 0, false, "此单据不存在！", "<none>"},
        // approving
        {"approve", 1, 0, true, "", "1|1|张三|<null>"},
        {"approve", 1, 1, true, "", "1|1|<null>|<null>"},
        {"approve", 0, 0, false, "此单据已作废！", "0|0|<null>|<null>"},
        {"approve", 0, 1, false, "此单据已作废！", "0|1|<null>|<null>"},
        {"approve", -1, 0, false, "此单据不存在！", "<none>"},
        // withdrawing the approval
        {"withdraw", 1, 1, true, "", "1|0|<null>|<null>"},
        {"withdraw", 1, 0, true, "", "1|0|<null>|<null>"},
        {"withdraw", 0, 1, false, "此单据已作废！", "0|1|<null>|<null>"},
        {"withdraw", -1, 0, false, "此单据不存在！", "<none>"},
        // voiding
        {"void", 1, 0, true, "", "0|0|<null>|<null>"},
        {"void", 1, 1, false, "此单据已审核，如需作废请先反审本单！", "1|1|<null>|<null>"},
        {"void", 0, 0, true, "", "0|0|<null>|<null>"},
        {"void", 0, 1, false, "此单据已审核，如需作废请先反审本单！", "0|1|<null>|<null>"},
        {"void", -1, 0, false, "此单据不存在！", "<none>"},
        // restoring; an approved void note may be restored
        {"restore", 0, 0, true, "", "1|0|<null>|<null>"},
        {"restore", 0, 1, true, "", "1|1|<null>|<null>"},
        {"restore", 1, 0, true, "", "1|0|<null>|<null>"},
        {"restore", -1, 0, false, "此单据不存在！", "<none>"},
        // deleting; a void note may be deleted, a missing one counts as deleted
        {"delete", 1, 0, true, "", "<none>"},
        {"delete", 0, 0, true, "", "<none>"},
        {"delete", 1, 1, false, "此单据已审核，如需删除请先反审本单！", "1|1|<null>|<null>"},
        {"delete", 0, 1, false, "此单据已审核，如需删除请先反审本单！", "0|1|<null>|<null>"},
        {"delete", -1, 0, true, "", "<none>"},
    };
    return rows;
}

// The rows as QtTest data: method, yx, ysh, ok, reStr, after.  withApprover false drops the
// shr field from "after" for a caller that does not read it.
inline void addDjStateRuleRows(bool withApprover)
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("yx");
    QTest::addColumn<int>("ysh");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reStr");
    QTest::addColumn<QString>("after");
    for (const DjStateRule &r : djStateRules()) {
        QString after = QString::fromUtf8(r.after);
        if (!withApprover && after != u"<none>") {
            QStringList fields = after.split(u'|');
            fields.removeAt(2);
            after = fields.join(u'|');
        }
        QTest::addRow("%s yx=%d ysh=%d", r.method, r.yx, r.ysh)
            << QString::fromLatin1(r.method) << r.yx << r.ysh << r.ok << QString::fromUtf8(r.reStr)
            << after;
    }
}
