// libFuzzer target for the column-settings reader: a settings file (as the client keeps
// per grid, or as someone edited it) read over a column set.  What reaches SQL must stay
// field names of the columns and asc/desc; what it reads saves and reads back the same.
#include "fuzz/TempFile.h"
#include "shared/Cols_vm.h"

namespace {

// Six columns that between them cover the modes a settings file may change and those it may not.
// spmc and sl have both modes fixed, the other four have both open, so each input runs both sides
// of the mode checks.
TCols_vm defaultColumns()
{
    TCols_vm cols;
    const struct
    {
        const char *field;
        const char *caption;
        TLieXianShiFangShi show;
        TLieTianXieFangShi fill;
    } columns[] = {
        {"spbh", "商品编号", lxsXianShi, ltxTianXie}, {"spmc", "商品名称", lxsBiXian, ltxBiTian},
        {"dw", "单位", lxsYinCang, ltxBuTian},        {"dj", "单价", lxsXianShi, ltxTianXie},
        {"sl", "数量", lxsBiYin, ltxBiBuTian},        {"je", "金额", lxsXianShi, ltxBuTian},
    };
    int xh = 0;
    for (const auto &c : columns) {
        TColInfo_vm info;
        info.DbZdm = QString::fromLatin1(c.field);
        info.CxXsm = QString::fromUtf8(c.caption);
        info.Xh = xh++;
        info.XSFS = c.show;
        info.TXfs = c.fill;
        cols.ColInfos << info;
    }
    // A valid sort to start from, since the target demands a SortField that names a column even
    // when the input says nothing about sorting.
    cols.SortFields = {QStringLiteral("spbh")};
    cols.SortValues = {QStringLiteral("asc")};
    cols.SortField = QStringLiteral("spbh");
    cols.SortValue = QStringLiteral("asc");
    return cols;
}

// Compares the whole text, so "DESC" passes while "desc, 1" and an empty string do not.
bool isDirection(const QString &v)
{
    return v.compare(u"asc", Qt::CaseInsensitive) == 0 ||
           v.compare(u"desc", Qt::CaseInsensitive) == 0;
}

// Columns compare in list order through their own operator==, so the same columns in another order
// count as a change.
bool sameModel(const TCols_vm &a, const TCols_vm &b)
{
    return a.ColInfos == b.ColInfos && a.SortFields == b.SortFields &&
           a.SortValues == b.SortValues && a.SortField == b.SortField &&
           a.SortValue == b.SortValue && a.SortType == b.SortType &&
           a.SuoDinLieSu() == b.SuoDinLieSu();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Static, so one folder per file serves the whole run and only the content changes from input
    // to input.
    static const fuzz::TempFile file(QStringLiteral("cols.ini"));
    static const fuzz::TempFile saved(QStringLiteral("saved.ini"));
    file.write(fuzz::view(data, size));
    const TCols_vm defaults = defaultColumns();
    TCols_vm cols = defaults;
    cols.SetFromFile(file.path());

    fuzz::check(cols.ColCount() == defaults.ColCount(), "columns lost or gained");
    for (const TColInfo_vm &d : defaults.ColInfos) {
        // Found by field, not position, as the file may reorder the columns. Six distinct fields
        // found among six columns also means that none was doubled.
        const int i = cols.IndexOfDbZdm(d.DbZdm);
        fuzz::check(i >= 0, "a column lost its field");
        const TColInfo_vm &c = cols.ColInfos.at(i);
        fuzz::check(c.DbZdm == d.DbZdm && c.CxXsm == d.CxXsm && c.Sjlx == d.Sjlx,
                    "a column changed what it shows");
        // Only the user's modes may change, and only among themselves.
        const bool userShow = d.XSFS == lxsXianShi || d.XSFS == lxsYinCang;
        // For example dw starts as lxsYinCang and may become lxsXianShi, but not lxsBiXian; sl has
        // to stay lxsBiYin.
        fuzz::check(userShow ? (c.XSFS == lxsXianShi || c.XSFS == lxsYinCang) : c.XSFS == d.XSFS,
                    "a fixed show mode changed");
        const bool userFill = d.TXfs == ltxTianXie || d.TXfs == ltxBuTian;
        fuzz::check(userFill ? (c.TXfs == ltxTianXie || c.TXfs == ltxBuTian) : c.TXfs == d.TXfs,
                    "a fixed fill mode changed");
    }
    // Neighbours may share an Xh: 0, 2, 2, 5 passes, 0, 2, 1 does not.
    for (int i = 1; i < cols.ColCount(); ++i)
        fuzz::check(cols.ColInfos[i - 1].Xh <= cols.ColInfos[i].Xh, "columns not in order");
    fuzz::check(cols.SuoDinLieSu() >= 0 && cols.SuoDinLieSu() <= cols.ColCount(),
                "locked columns beyond the grid");
    fuzz::check(cols.IndexOfDbZdm(cols.SortField) >= 0, "sort field is no column");
    fuzz::check(isDirection(cols.SortValue), "sort direction is no direction");
    // Has to come before the loop, which indexes SortValues with positions of SortFields.
    fuzz::check(cols.SortFields.size() == cols.SortValues.size(), "sort lists differ in length");
    for (int i = 0; i < cols.SortFields.size(); ++i) {
        fuzz::check(cols.IndexOfDbZdm(cols.SortFields[i]) >= 0, "a sort field is no column");
        fuzz::check(isDirection(cols.SortValues[i]), "a sort direction is no direction");
    }

    // What was read saves and reads back as it is.
    QString error;
    fuzz::check(cols.SaveToFile(saved.path(), &error), "the settings could not be saved");
    // Starts from the defaults rather than from cols, so a changed setting that SaveToFile left
    // out shows up as a difference.
    TCols_vm back = defaults;
    back.SetFromFile(saved.path());
    fuzz::check(sameModel(back, cols), "settings changed over saving and reading");
    return 0;
}
