#include "shared/TreeUtils.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

bool matches(const QTreeWidgetItem *node, const QString &key)
{
    return NodeHasKey(node) && NodeKey(node) == key;
}

void collect(QTreeWidgetItem *node, QList<QTreeWidgetItem *> *out)
{
    out->append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), out);
}

} // namespace

void SetNodeKey(QTreeWidgetItem *node, const QString &key)
{
    if (node)
        node->setData(0, TvKeyRole, key);
}

bool NodeHasKey(const QTreeWidgetItem *node)
{
    return node && node->data(0, TvKeyRole).isValid();
}

QString NodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, TvKeyRole).toString() : QString();
}

QTreeWidgetItem *FindChildNodeByKey(const QTreeWidgetItem *node, const QString &key)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        if (matches(child, key))
            return child;
        if (QTreeWidgetItem *found = FindChildNodeByKey(child, key))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem *FindNodeByKey(const QTreeWidget *tree, const QString &key)
{
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (matches(top, key))
            return top;
        if (QTreeWidgetItem *found = FindChildNodeByKey(top, key))
            return found;
    }
    return nullptr;
}

QList<QTreeWidgetItem *> CollectSubtreeNodes(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> nodes;
    if (node)
        collect(node, &nodes);
    return nodes;
}

QString GetNodePath(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        texts.prepend(n->text(0));
    return texts.join(u'\\');
}
