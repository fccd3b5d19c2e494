#include "shared/TreeUtils.h"

#include <QTreeWidget>
#include <QtTest>

// Tree used by every case, in tree order:
//   (所有) ""            root
//     A "a"
//       B "b"
//         C "dup"
//       D "dup"
//     E "E"
//   (查找结果)           no data
//     F "f"
class TestTreeUtils final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findNode_data();
    void findNode();
    void findChildNode_data();
    void findChildNode();
    void collectSubtree_data();
    void collectSubtree();
    void nodeOwnsItsRecord();
    void nodePath_data();
    void nodePath();

private:
    QTreeWidgetItem *node(const QString &text) const;

    QTreeWidget *m_tree = nullptr;
};

QTreeWidgetItem *TestTreeUtils::node(const QString &text) const
{
    const auto items = m_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.value(0);
}

void TestTreeUtils::init()
{
    m_tree = new QTreeWidget;
    auto add = [](QTreeWidgetItem *parent, const QString &text, const QString *key) {
        auto *item = new QTreeWidgetItem(parent, QStringList{text});
        if (key)
            SetNodeData(item, TTvData_vm{*key, QStringLiteral("code ") + text, QString()});
        return item;
    };
    auto *root = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("(所有)")});
    SetNodeData(root, TTvData_vm{});
    const QString a = "a", b = "b", dup = "dup", e = "E", f = "f";
    auto *na = add(root, QStringLiteral("A"), &a);
    auto *nb = add(na, QStringLiteral("B"), &b);
    add(nb, QStringLiteral("C"), &dup);
    add(na, QStringLiteral("D"), &dup);
    add(root, QStringLiteral("E"), &e);
    auto *search = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("(查找结果)")});
    add(search, QStringLiteral("F"), &f);
}

void TestTreeUtils::cleanup()
{
    delete m_tree;
    m_tree = nullptr;
}

void TestTreeUtils::findNode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found");
    QTest::newRow("root by empty key") << ""
                                       << "(所有)";
    QTest::newRow("deep") << "b"
                          << "B";
    QTest::newRow("first of two in tree order") << "dup"
                                                << "C";
    QTest::newRow("case matters") << "e"
                                  << "";
    QTest::newRow("exact case") << "E"
                                << "E";
    QTest::newRow("under a node without data") << "f"
                                               << "F";
    QTest::newRow("missing") << "zz"
                             << "";
}

void TestTreeUtils::findNode()
{
    QFETCH(QString, key);
    QFETCH(QString, found);
    QTreeWidgetItem *item = FindNodeByKey(m_tree, key);
    QCOMPARE(item ? item->text(0) : QString(), found);
}

void TestTreeUtils::findChildNode_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found");
    QTest::newRow("descendant") << "A"
                                << "dup"
                                << "C";
    QTest::newRow("not the node itself") << "A"
                                         << "a"
                                         << "";
    QTest::newRow("not a sibling") << "B"
                                   << "E"
                                   << "";
    QTest::newRow("empty key is not a node without data") << "(查找结果)"
                                                          << ""
                                                          << "";
}

void TestTreeUtils::findChildNode()
{
    QFETCH(QString, start);
    QFETCH(QString, key);
    QFETCH(QString, found);
    QTreeWidgetItem *item = FindChildNodeByKey(node(start), key);
    QCOMPARE(item ? item->text(0) : QString(), found);
}

void TestTreeUtils::collectSubtree_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("whole tree") << "(所有)" << QStringList{"(所有)", "A", "B", "C", "D", "E"};
    QTest::newRow("inner") << "A" << QStringList{"A", "B", "C", "D"};
    QTest::newRow("leaf") << "D" << QStringList{"D"};
}

void TestTreeUtils::collectSubtree()
{
    QFETCH(QString, start);
    QFETCH(QStringList, texts);
    QStringList got;
    for (QTreeWidgetItem *item : CollectSubtreeNodes(node(start)))
        got << item->text(0);
    QCOMPARE(got, texts);
    QVERIFY(CollectSubtreeNodes(nullptr).isEmpty());
}

void TestTreeUtils::nodeOwnsItsRecord()
{
    const auto data = NodeData(node(QStringLiteral("B")));
    QVERIFY(data);
    QCOMPARE(data->ID, QStringLiteral("b"));
    QCOMPARE(data->Code, QStringLiteral("code B"));
    QVERIFY(!NodeData(node(QStringLiteral("(查找结果)"))));
    QVERIFY(!NodeData(nullptr));
    // Plain user data of another kind is no record.
    node(QStringLiteral("D"))->setData(0, TvDataRole, QStringLiteral("dup"));
    QVERIFY(!NodeData(node(QStringLiteral("D"))));
    QCOMPARE(FindNodeByKey(m_tree, QStringLiteral("dup"))->text(0), QStringLiteral("C"));
}

void TestTreeUtils::nodePath_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << "(所有)"
                          << "(所有)";
    QTest::newRow("two levels") << "B"
                                << "(所有)\\A\\B";
    QTest::newRow("three levels") << "C"
                                  << "(所有)\\A\\B\\C";
}

void TestTreeUtils::nodePath()
{
    QFETCH(QString, start);
    QFETCH(QString, path);
    QCOMPARE(GetNodePath(node(start)), path);
}

QTEST_MAIN(TestTreeUtils)
#include "tst_treeutils.moc"
