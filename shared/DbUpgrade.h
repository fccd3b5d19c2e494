#pragma once

#include <QStringList>

// The statements that add the barcode column to an account set made before it existed: the
// column, its unique constraint and the products' detail procedure that returns it.  The
// client sends them at login when the column is missing; the server admits exactly these.
QStringList DbStructUpgradeSqls();
