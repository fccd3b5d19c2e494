/*
 * Defines the client's shared state objects; AskOnClose starts out true.
 */
#include "client/shell/ClientGlobals.h"

TAppInfo_vm AppInfo;
TZtInfo ZtInfo;
TUser CurUser;
TXtszInfo XtszInfo;
std::atomic<bool> AskOnClose = true;
