#pragma once

#include "shared/VmClasses.h"

#include <atomic>

// The client's program-wide state.  Plain objects so that tests can set them directly.
extern TAppInfo_vm AppInfo; // paths, log and ini file of the program
extern TZtInfo ZtInfo;      // the chosen account set
extern TUser CurUser;       // the logged-in operator
extern TXtszInfo XtszInfo;  // the account set's system settings
// While true the main window asks before it closes.
extern std::atomic<bool> AskOnClose;
