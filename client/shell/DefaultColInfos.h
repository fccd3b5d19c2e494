#pragma once

#include "shared/Cols_vm.h"
#include "shared/VmClasses.h"

// The default columns of every kind of grid in the client.  Each set is plain data: a
// window calls its procedure on a fresh column list (or again on its own list after the
// system settings changed) and then reads its saved layout file over it.

// Fills one column list with the default columns of one kind of grid.
using TLbzdSetProcedure = void (*)(TCols_vm &Lbzd);

// The fourteen kinds of grid.
enum class LbzdSetKind : int {
    Zt,          // account sets
    Spzl,        // products
    ShdZb,       // delivery-note masters
    ShdCb,       // delivery-note lines
    ShdMxZb,     // delivery-note lines with their master's data
    Xstj,        // overall sales statistics by day, month, year
    XsMxtj,      // detail sales statistics by day, month, year
    XsMxtjAnKh,  // detail statistics by customer
    XsMxtjAnJsr, // detail statistics by salesperson
    XsMxtjAnSp,  // detail statistics by product
    XstjAnKh,    // overall statistics by customer
    XstjAnJsr,   // overall statistics by salesperson
    Wldw,        // customers
    Ygzl         // employees
};

inline constexpr int LbzdSetKindCount = 14;

// Writes the set into Lbzd with the decimals of `settings`: the sort (when the set names
// one), the column count, and every field the set gives.  Xh and the locked-column count
// are never written; CanInport only by the three base-data sets.
void ApplyLbzdSet(TCols_vm &Lbzd, LbzdSetKind kind, const TXtszInfo &settings);

// The procedures windows keep: each applies its set with the current system settings.
void ZtLbzdSetPro(TCols_vm &Lbzd);
void SpzlLbzdSetPro(TCols_vm &Lbzd);
void ShdZbzdSetPro(TCols_vm &Lbzd);
void ShdCbzdSetPro(TCols_vm &Lbzd);
void ShdMxZbzdSetPro(TCols_vm &Lbzd);
void XstjZbzdSetPro(TCols_vm &Lbzd);
void XsMxtjZbzdSetPro(TCols_vm &Lbzd);
void XsMxtjAnKhZbzdSetPro(TCols_vm &Lbzd);
void XsMxtjAnJsrZbzdSetPro(TCols_vm &Lbzd);
void XsMxtjAnSpZbzdSetPro(TCols_vm &Lbzd);
void XstjAnKhZbzdSetPro(TCols_vm &Lbzd);
void XstjAnJsrZbzdSetPro(TCols_vm &Lbzd);
void WldwLbzdSetPro(TCols_vm &Lbzd);
void YgzlLbzdSetPro(TCols_vm &Lbzd);
