/*
 * Builds the SQL text for a list window and changes the sort state in the column set; it runs
 * nothing itself. A list is composed in steps: classQuery or searchQuery gives a data query and a
 * count query over the same rows, orderBy turns the column set's sort into text, and pageSql joins
 * the data query, the sort and a row range. firstLoadSql does these steps in one call for the
 * opening page. titleClick edits the sort that orderBy later reads, so a click takes effect when
 * the page query is built again.
 */
#include "client/basedata/JiBenZiLiaoSql.h"

#include "shared/SqlText.h"

namespace jbzl {

namespace {

// Both names must match, in any letter case, so a column mm of another table is listed normally.
bool isSecretColumn(const QString &table, const QString &field)
{
    return table.compare(u"ygzl", Qt::CaseInsensitive) == 0 &&
           field.compare(u"mm", Qt::CaseInsensitive) == 0;
}

// Lets orderBy drop a direction that is neither word, so that free text from the column set never
// lands in the statement.
bool isDirection(const QString &direction)
{
    return direction.compare(u"asc", Qt::CaseInsensitive) == 0 ||
           direction.compare(u"desc", Qt::CaseInsensitive) == 0;
}

// ">", "<" or "=" as chosen; anything else is "=".
QString comparison(const SearchInput &in)
{
    // "=" is left out of the list because it is also the fallback. A text relation such as "包含"
    // therefore ends as "=" too.
    static const QStringList known{QStringLiteral(">"), QStringLiteral("<")};
    return known.contains(in.relation) ? in.relation : QStringLiteral("=");
}

QString countSql(const QString &zlSt, const QString &where)
{
    return QStringLiteral("select count(*) as jls from ") + zlSt + where;
}

} // namespace

QString columnList(const TCols_vm &cols, const QString &table)
{
    QStringList names;
    names.reserve(cols.ColInfos.size());
    // The alias keeps the column's own name in the result, so code that looks a field up by DbZdm
    // still finds mm.
    for (const TColInfo_vm &c : cols.ColInfos)
        names << (isSecretColumn(table, c.DbZdm) ? QStringLiteral("'' as ") + c.DbZdm : c.DbZdm);
    return QStringLiteral("select ") + names.join(u',');
}

QStringList firstLoadSql(const TCols_vm &cols, const QString &zlSt, const QString &flSt,
                         qint64 rowsPerPage)
{
    // The three statements are told apart by their position alone: page, count, classes. Ordering
    // by cc brings a parent class before its children, since a child lies at a deeper level.
    return {pageSql(columnList(cols, zlSt) + QStringLiteral(" from ") + zlSt, orderBy(cols), 1,
                    rowsPerPage),
            QStringLiteral("select count(*) jls from ") + zlSt,
            QStringLiteral("select lbbh, lbmc, flbh from ") + flSt +
                QStringLiteral(" order by cc asc")};
}

ListQuery classQuery(const TCols_vm &cols, const QString &zlSt, const QStringList &classKeys,
                     bool withSubClasses)
{
    // The same where text goes into both queries, so the count always fits the rows being paged.
    // With keys k1 and k2 and withSubClasses set it becomes " where lbbh in (k1,k2)", both quoted;
    // without the flag just the first key is used. With no keys it stays empty.
    QString where;
    if (!classKeys.isEmpty()) {
        if (withSubClasses) {
            QStringList quoted;
            quoted.reserve(classKeys.size());
            for (const QString &k : classKeys)
                quoted << SqlQuoted(k);
            where = QStringLiteral(" where lbbh in (") + quoted.join(u',') + u')';
        } else {
            where = QStringLiteral(" where lbbh = ") + SqlQuoted(classKeys.first());
        }
    }
    return {columnList(cols, zlSt) + QStringLiteral(" from ") + zlSt + where,
            countSql(zlSt, where)};
}

QString orderBy(const TCols_vm &cols)
{
    // Gives one "field dir" item, or an empty string when the field is no column or the direction
    // is unknown. The name is taken from the column entry that was found, not from the field
    // passed in.
    auto item = [&](const QString &field, const QString &dir) -> QString {
        const int index = cols.IndexOfDbZdm(field);
        if (index < 0 || !isDirection(dir))
            return {};
        return cols.ColInfos.at(index).DbZdm + u' ' + dir.toLower();
    };
    if (cols.SortType != MuiltFieldSort)
        return item(cols.SortField, cols.SortValue);
    // Fields and directions are paired by position and the loop stops at the shorter list. Fields
    // spmc, dj, xhgg with directions asc, desc give "spmc asc,dj desc"; xhgg has no direction and
    // is left out.
    QStringList parts;
    for (int i = 0; i < cols.SortFields.size() && i < cols.SortValues.size(); ++i) {
        const QString part = item(cols.SortFields.at(i), cols.SortValues.at(i));
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u',');
}

QString pageSql(const QString &dataSql, const QString &order, qint64 page, qint64 rowsPerPage)
{
    // Rows are counted from 1 and both ends belong to the page: page 3 at 50 rows gives 101 to
    // 150. Pages start at 1; page 0 would give a range that begins below row 1.
    const qint64 first = (page - 1) * rowsPerPage + 1;
    const qint64 last = page * rowsPerPage;
    QString sql = dataSql;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return sql + QStringLiteral(" rows ") + QString::number(first) + QStringLiteral(" to ") +
           QString::number(last);
}

Relations relationsFor(TSuJuLeiXin_vm type)
{
    // The second value is an index into the items, so 2 preselects "=" for dates and numbers. The
    // item texts are compared again in searchCondition and comparison; a text changed here must be
    // changed there as well.
    switch (type) {
    case sjlxWb:
        return {{"包含", "不包含", "等于", "不等于"}, 0, false, false, true};
    case sjlxLj:
        return {{"=真", "=假"}, 0, false, false, false};
    case sjlxRq:
        return {{">", "<", "="}, 2, true, false, true};
    case sjlxRqsj:
        return {{">", "<", "="}, 2, true, true, true};
    default:
        return {{">", "<", "="}, 2, false, false, true};
    }
}

std::optional<QString> searchCondition(const SearchInput &in)
{
    const QString where = QStringLiteral(" where ");
    const QString f = in.field;
    switch (in.type) {
    // An unrecognised relation ends in the last branch and searches for equality.
    case sjlxWb: {
        QString rel;
        if (in.relation == u"包含")
            rel = QStringLiteral("like ") + SqlLikeContains(in.text);
        else if (in.relation == u"不包含")
            rel = QStringLiteral("not like ") + SqlLikeContains(in.text);
        else if (in.relation == u"不等于")
            rel = QStringLiteral("<> ") + SqlQuoted(in.text);
        else
            rel = QStringLiteral("= ") + SqlQuoted(in.text);
        return where + u' ' + f + u' ' + rel;
    }
    case sjlxLj:
        // Truth values are stored as the characters '√' and '×'. Whatever is not "=假" searches for
        // '√'.
        return where + f + QStringLiteral(" = ") +
               (in.relation == u"=假" ? QStringLiteral("'×'") : QStringLiteral("'√'"));
    case sjlxRq:
        return where + u' ' + f + u' ' + comparison(in) + u' ' + SqlSearchDate(in.picked.date());
    case sjlxRqsj:
        return where + u' ' + f + u' ' + comparison(in) + u' ' + SqlSearchDateTime(in.picked);
    default: {
        // Of all the types, just this branch can refuse its input. The parsed number is put in the
        // statement, never the typed text.
        const std::optional<QString> number = SqlNumberFromText(in.text.trimmed(), 4);
        if (!number)
            return std::nullopt;
        return where + u' ' + f + u' ' + comparison(in) + u' ' + *number;
    }
    }
}

ListQuery searchQuery(const TCols_vm &cols, const QString &zlSt, const QString &condition)
{
    // The condition is appended as it is, so it must bring its own leading " where ", as
    // searchCondition's result does.
    return {columnList(cols, zlSt) + QStringLiteral(" from ") + zlSt + condition,
            countSql(zlSt, condition)};
}

QString turnedDirection(const QString &direction)
{
    return direction.compare(u"asc", Qt::CaseInsensitive) == 0 ? QStringLiteral("desc")
                                                               : QStringLiteral("asc");
}

bool titleClick(TCols_vm &cols, const QString &field)
{
    if (cols.IndexOfDbZdm(field) < 0)
        return false;
    // With a single sort, a new column starts at asc and a second click on the same column turns
    // it to desc.
    if (cols.SortType != MuiltFieldSort) {
        if (cols.SortField.compare(field, Qt::CaseInsensitive) != 0) {
            cols.SortField = field;
            cols.SortValue = QStringLiteral("asc");
        } else {
            cols.SortValue = turnedDirection(cols.SortValue);
        }
        return true;
    }
    // With a multiple sort, a click turns the direction of a field already in the sort and never
    // adds one; another column returns false and changes nothing.
    for (int i = 0; i < cols.SortFields.size(); ++i) {
        if (cols.SortFields.at(i).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // Fills up missing directions so that index i exists. With three fields and directions
        // {desc}, a click on the third gives {desc, asc, asc} and then {desc, asc, desc}; the
        // second field now also takes part in orderBy.
        while (cols.SortValues.size() <= i)
            cols.SortValues << QStringLiteral("asc");
        cols.SortValues[i] = turnedDirection(cols.SortValues.at(i));
        return true;
    }
    return false;
}

int sortMark(const TCols_vm &cols, const QString &field)
{
    auto mark = [](const QString &dir) {
        return dir.compare(u"asc", Qt::CaseInsensitive) == 0 ? 1 : 2;
    };
    if (cols.SortType != MuiltFieldSort)
        return cols.SortField == field ? mark(cols.SortValue) : 0;
    for (int i = 0; i < cols.SortFields.size(); ++i) {
        // value(i) is used instead of at(i) because there may be fewer directions than fields.
        if (cols.SortFields.at(i) == field)
            return mark(cols.SortValues.value(i));
    }
    return 0;
}

QString insertClassSql(const QString &flTb, const QString &key, const QString &name,
                       const QString &parentKey, int cc)
{
    // An empty parentKey is allowed, as it means the first level, so it goes through
    // SqlQuotedOrNull, while key and name are always quoted.
    return QStringLiteral("insert into ") + flTb +
           QStringLiteral(" (lbbh, lbmc, flbh, cc) values (") + SqlQuoted(key) + u',' +
           SqlQuoted(name) + u',' + SqlQuotedOrNull(parentKey) + u',' + QString::number(cc) + u')';
}

QString readClassSql(const QString &flTb, const QString &key)
{
    return QStringLiteral("select lbbh, lbmc, flbh, cc from ") + flTb +
           QStringLiteral(" where lbbh = ") + SqlQuoted(key);
}

QString renameClassSql(const QString &flTb, const QString &key, const QString &name)
{
    // Changes the name alone. The key stays, so records and child classes that refer to lbbh need
    // no update.
    return QStringLiteral("update ") + flTb + QStringLiteral(" set lbmc = ") + SqlQuoted(name) +
           QStringLiteral(" where lbbh = ") + SqlQuoted(key);
}

QString deleteClassSql(const QString &flTb, const QString &key)
{
    // The statement names one class by its key; it does not mention child classes or the records
    // in them.
    return QStringLiteral("delete from ") + flTb + QStringLiteral(" where lbbh = ") +
           SqlQuoted(key);
}

QStringList deleteAllSql(const QString &flTb, const QString &zlTb)
{
    return {QStringLiteral("delete from ") + flTb, QStringLiteral("delete from ") + zlTb};
}

QString deleteRecordSql(const QString &zlTb, const QString &id)
{
    return QStringLiteral("delete from ") + zlTb + QStringLiteral(" where id = ") + SqlQuoted(id);
}

QString classFailureText(ClassAction action, const QString &message)
{
    // The lower-case copy serves the matching, because the words searched for are in lower case;
    // the text shown appends the message as it came.
    const QString lower = message.toLower();
    switch (action) {
    case ClassAction::AddSibling:
        return lower.contains(u"unique key") ? QStringLiteral("本级分类已存在相同的类别名称！")
                                             : QStringLiteral("添加分类失败！") + message;
    case ClassAction::AddChild:
        return lower.contains(u"unique key") ? QStringLiteral("同级分类下已存在相同的类别名称！")
                                             : QStringLiteral("添加分类失败！") + message;
    case ClassAction::Rename:
        return lower.contains(u"unique key") ? QStringLiteral("同级分类下已存在相同的类别名称！")
                                             : QStringLiteral("修改分类失败！") + message;
    case ClassAction::Delete:
        return lower.contains(u"ctrlmembercannotdelete")
                   ? QStringLiteral("有员工为操作员类型，不能被删除，如果需要删除，"
                                    "请先从操作员管理中删除该员工！")
                   : QStringLiteral("删除分类失败！") + message;
    }
    return message;
}

QString recordDeleteFailureText(const QString &message)
{
    const QString lower = message.toLower();
    // Tested before "foreign", so a message that holds both words gets the operator text.
    if (lower.contains(u"ctrlmembercannotdelete"))
        return QStringLiteral("此员工为操作员类型，不能被删除，如果需要删除，"
                              "请先从操作员管理中删除该员工！");
    if (lower.contains(u"foreign"))
        return QStringLiteral("此条记录已在使用中，如需删除，请先删除所有和本记录相关的单据！");
    return QStringLiteral("删除失败！") + lower;
}

} // namespace jbzl
