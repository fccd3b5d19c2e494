#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

// Helpers over the classification trees of the base-data windows.  A node's key (the `ID`
// of its data record, a classification's lbbh; empty for the root "(所有)") is kept in
// column 0 under TvKeyRole; a node without that data (such as "(查找结果)") has no key
// and is passed over by the searches.

inline constexpr int TvKeyRole = Qt::UserRole + 1;

// Sets or reads a node's key.
void SetNodeKey(QTreeWidgetItem *node, const QString &key);
bool NodeHasKey(const QTreeWidgetItem *node);
QString NodeKey(const QTreeWidgetItem *node);

// The first node of the whole tree, each node before its children, whose key equals
// `key` exactly (case matters); nullptr when there is none.
QTreeWidgetItem *FindNodeByKey(const QTreeWidget *tree, const QString &key);

// The same search over the descendants of `node` (not `node` itself).
QTreeWidgetItem *FindChildNodeByKey(const QTreeWidgetItem *node, const QString &key);

// `node` followed by all its descendants, each node before its children.
QList<QTreeWidgetItem *> CollectSubtreeNodes(QTreeWidgetItem *node);

// The texts of the root, every ancestor and `node` joined with "\", root first.
QString GetNodePath(const QTreeWidgetItem *node);
