#pragma once

#include "platform/variant/OleVariant.h"
#include "server/DbServer.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestServer.h"

#include <QString>

namespace testsupport {

// The database server as TallyvanServer's settings would name it for `fb` on this PC: its
// host and port, its ordinary user, and the test root's own data folder.
TDbServer DbServerFor(const FirebirdServer &fb, const TestServer &server);

// Points a TestServer (made without account sets and not started) at `fb`, and makes the
// account set `folder` there through the administration's create path (from the template's
// backup), with a customer "甲公司" to deliver to.
bool UseDbServer(TestServer &server, const FirebirdServer &fb, const QString &folder,
                 QString *error);

// Runs statements on an account set's database of `fb` as its ordinary user, each committed.
bool RunOnDbServer(const TDbServer &db, const QString &folder, const QStringList &statements,
                   QString *error = nullptr);
// The first column of the first row of a query there ("" and the reason on failure).
QString ScalarOnDbServer(const TDbServer &db, const QString &folder, const QString &sql,
                         QString *error = nullptr);

// A smDjbcA request of the operator "默认员工" (empty password) saving one delivery note of
// `lines` lines to "甲公司" in account set `folder`, numbered by the server, and its reply.
platform::OleVariant NoteRequest(const QString &folder, int lines = 3);
platform::OleVariant NoteReply();

} // namespace testsupport
