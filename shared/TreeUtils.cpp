/*
 * Keeps a data record inside each tree item and walks the items depth first. The searches test a
 * node through matches, which reads the record back with NodeData, so only nodes given one by
 * SetNodeData can be found. A null node or tree gives an empty result.
 */
#include "shared/TreeUtils.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// An empty key matches a record whose ID is empty, but not a node without a record.
bool matches(const QTreeWidgetItem *node, const QString &key)
{
    const auto data = NodeData(node);
    return data && data->ID == key;
}

void collect(QTreeWidgetItem *node, TNodeArry_vm *out)
{
    out->append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), out);
}

} // namespace

void SetNodeData(QTreeWidgetItem *node, const TTvData_vm &data)
{
    if (node)
        node->setData(0, TvDataRole, QVariant::fromValue(data));
}

std::optional<TTvData_vm> NodeData(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    const QVariant v = node->data(0, TvDataRole);
    // Without a record the variant is invalid and converts to nothing, which keeps "no record"
    // apart from a record with empty fields.
    if (!v.canConvert<TTvData_vm>())
        return std::nullopt;
    return v.value<TTvData_vm>();
}

QTreeWidgetItem *FindChildNodeByKey(const QTreeWidgetItem *node, const QString &key)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        if (matches(child, key))
            return child;
        // The child's whole subtree is searched before its next sibling, which decides the winner
        // among duplicate keys.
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

TNodeArry_vm CollectSubtreeNodes(QTreeWidgetItem *node)
{
    TNodeArry_vm nodes;
    if (node)
        collect(node, &nodes);
    return nodes;
}

QString GetNodePath(const QTreeWidgetItem *node)
{
    QStringList texts;
    // Climbing meets the root last, hence prepend: C under B under A gives "A\B\C".
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        texts.prepend(n->text(0));
    return texts.join(u'\\');
}
