#pragma once

#include <QString>
#include <QStringList>

// Deletes `folder` with everything in it.  The folder must lie strictly inside `root`
// (after resolving both; ".", ".." and empty names are refused) and must itself be a real
// folder, not a symbolic link.  Symbolic links inside the tree are removed as links; their
// targets are never entered or touched.  False with "文件夹删除失败！" and the reason in
// `error` when the folder is refused or something could not be removed.
bool DeleteFolder(const QString &root, const QString &folder, QString *error = nullptr);

// Appends folder + "/" + name for every sub-folder of `folder` (a trailing separator of
// `folder` is dropped first), in name order.  `list` is not cleared; a folder that does
// not exist adds nothing.
void GetSubFolders(const QString &folder, QStringList *list);

// The dotted IPv4 text of the first address the resolver gives for `hostName` (an IPv4
// text gives itself); empty when the name cannot be resolved, has no IPv4 address, or is
// longer than 255 bytes.
QString GetHostIp(const QString &hostName);
