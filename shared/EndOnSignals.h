#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGHUP and SIGINT (shutdown, log-out, kill, Ctrl+C) call `end` in the event loop of
// `context`'s thread instead of ending the process on the spot, so that a program closes its
// sessions and databases as its own exit does.  Without this the database engine's handlers
// take these signals, shut the databases down and leave the program running without them.
// For one program-wide handler: call it once.
void EndOnSignals(QObject *context, std::function<void()> end);
