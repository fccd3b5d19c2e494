#pragma once

#include <QStringList>

// The statements that bring an account-set database to its starting state: no documents,
// base data or settings, one numbering rule for delivery notes ("SHDZBST", "No-", "4204")
// and one employee "默认员工" who may log in with every permission and an empty password.
// Operators are demoted first, because the database refuses to delete one.  Running the
// list again on the same database gives the same contents.  The caller owns the list.
QStringList GetEmptyDbSqls();
