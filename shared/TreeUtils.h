#pragma once

#include "shared/VmClasses.h"

#include <QString>
#include <Qt>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// Helpers over the classification trees of the base-data windows.  A node owns its data
// record (a TTvData_vm whose ID is the node's key: a classification's lbbh, empty for the
// root "(所有)"), kept in column 0 under TvDataRole and released with the node.  A node
// without a record (such as "(查找结果)") is passed over by the searches.

inline constexpr int TvDataRole = Qt::UserRole + 1;

// Attaches or reads a node's data record.
void SetNodeData(QTreeWidgetItem *node, const TTvData_vm &data);
std::optional<TTvData_vm> NodeData(const QTreeWidgetItem *node);

// The first node of the whole tree, each node before its children, whose record's ID
// equals `key` exactly (case matters); nullptr when there is none.
QTreeWidgetItem *FindNodeByKey(const QTreeWidget *tree, const QString &key);

// The same search over the descendants of `node` (not `node` itself).
QTreeWidgetItem *FindChildNodeByKey(const QTreeWidgetItem *node, const QString &key);

// `node` followed by all its descendants, each node before its children.
TNodeArry_vm CollectSubtreeNodes(QTreeWidgetItem *node);

// The texts of the root, every ancestor and `node` joined with "\", root first.
QString GetNodePath(const QTreeWidgetItem *node);
