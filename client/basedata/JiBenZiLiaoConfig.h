#pragma once

#include "client/shell/DefaultColInfos.h"

#include <QString>

#include <cstdint>

// What sets one base-data list apart from the others: its tables, permissions, column set
// and record dialog.  The three lists differ in this row only.
struct GuanLiConfig
{
    QString className; // catalog name of the list window
    QString caption;
    QString sNameMdi;    // ini section and layout stem as an MDI child
    QString sNamePicker; // ... and as a modal picker
    QString ZlSt, ZlTb;  // record table to read / to write
    QString FlSt, FlTb;  // classification table to read / to write
    std::uint8_t FlTjQx = 0, FlXgQx = 0, ZlTjQx = 0, ZlXgQx = 0, ZlScQx = 0, ZlDCQx = 0;
    QString QuanXianQianZui; // subject of the refusal texts
    TLbzdSetProcedure LbzdSetPro = nullptr;
    QString XinXiFrmClass; // catalog name of the record dialog
};

// The rows of the product, customer and employee lists.
const GuanLiConfig &SpzlGuanLiConfig();
const GuanLiConfig &WldwGuanLiConfig();
const GuanLiConfig &YgzlGuanLiConfig();
