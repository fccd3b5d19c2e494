/*
 * Supplies the constant rows that turn the one shared list window into the product, customer or
 * employee list. Each function hands out a reference to a single static row, which the window
 * keeps for its whole life and reads for tables, permission numbers, ini sections and the record
 * dialog.
 */
#include "client/basedata/JiBenZiLiaoConfig.h"

const GuanLiConfig &SpzlGuanLiConfig()
{
    // The values are matched to the members of GuanLiConfig by position, so reordering either side
    // silently shifts them. Here 19 and 20 land in FlTjQx and FlXgQx, 21 to 23 in ZlTjQx, ZlXgQx
    // and ZlScQx, and 24 in ZlDCQx, the one exportExcel checks. The row is static because the
    // window stores a reference, not a copy.
    static const GuanLiConfig row{"TFrmSangPinZiLiaoGuanLi",
                                  "商品资料管理",
                                  "SpzlGlSname",
                                  "SpZlXzSname",
                                  "spzl",
                                  "spzl",
                                  "spfl",
                                  "spfl",
                                  19,
                                  20,
                                  21,
                                  22,
                                  23,
                                  24,
                                  "商品资料",
                                  SpzlLbzdSetPro,
                                  "TFrmSangPinZiLiaoXinXi"};
    return row;
}

const GuanLiConfig &WldwGuanLiConfig()
{
    // The same order with 25 to 30, so ZlTjQx is 27 and ZlDCQx is 30. The caption and the subject
    // of the refusal texts differ in this row.
    static const GuanLiConfig row{"TFrmWangLaiDanWeiGuanLi",
                                  "客户资料管理",
                                  "WldwGlSname",
                                  "WldwXzSname",
                                  "wldwzl",
                                  "wldwzl",
                                  "wldwfl",
                                  "wldwfl",
                                  25,
                                  26,
                                  27,
                                  28,
                                  29,
                                  30,
                                  "往来单位",
                                  WldwLbzdSetPro,
                                  "TFrmWangLaiDanWeiXinXi"};
    return row;
}

const GuanLiConfig &YgzlGuanLiConfig()
{
    // Numbers 31 to 36. The two sName values differ, so the tab and the picker each keep their own
    // layout file and ini section.
    static const GuanLiConfig row{"TFrmYuanGonZiLiaoGuanLi",
                                  "员工资料管理",
                                  "YgzlGlSname",
                                  "YgzlXzSname",
                                  "ygzl",
                                  "ygzl",
                                  "ygfl",
                                  "ygfl",
                                  31,
                                  32,
                                  33,
                                  34,
                                  35,
                                  36,
                                  "员工资料",
                                  YgzlLbzdSetPro,
                                  "TFrmYuanGonZiLiaoXinXi"};
    return row;
}
