// The plain units of printing: report functions, template names, the local template store,
// the ini settings of the print windows and the export file name.

#include "client/printing/DaYinFunctions.h"
#include "client/printing/PrintSettings.h"
#include "client/printing/TemplateStore.h"
#include "platform/db/Database.h"
#include "shared/StrUtils.h"
#include "tests/support/TestPaths.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::OleVariant;

// Feeds fixed inputs to free functions and to a store over a copied database file, and compares
// the results with values written in the test. Qt Test calls each slot ending in _data first, then
// runs the slot of the same name without the suffix once per row; the remaining slots run once.
// The class has no fields, so nothing passes from one slot to the next through it. Slots that need
// files work in their own QTemporaryDir, which is removed when the slot returns.
class TestPrintingLogic final : public QObject
{
    Q_OBJECT

private slots:
    void functions_data();
    void functions();
    void badArgumentThrows();
    void declarations();
    void freeName_data();
    void freeName();
    void safeName_data();
    void safeName();
    void exportName_data();
    void exportName();
    void minLines_data();
    void minLines();
    void copiesClamp();
    void localStore();
    void quotedNames();
};

void TestPrintingLogic::functions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<OleVariant>>("args");
    QTest::addColumn<bool>("document");
    QTest::addColumn<OleVariant>("result");

    const QList<OleVariant> zero{OleVariant(0)};
    QTest::newRow("money of 0") << "f数字转大写金额" << zero << false << OleVariant(u"零元整");
    // The expected text comes from JinEDaXie itself, so this row proves the name lookup with a
    // capital F and the passing on of the amount, not the wording of the amount.
    QTest::newRow("money upper case") << "F数字转大写金额" << QList<OleVariant>{OleVariant(123.45)}
                                      << false << OleVariant(JinEDaXie(123.45));
    // Raw currency counts ten-thousandths: 1005000 is 100.50, hence one hundred, a zero for the
    // empty places, and five tenths.
    QTest::newRow("money of a currency sum")
        << "f数字转大写金额" << QList<OleVariant>{OleVariant(platform::Currency::fromRaw(1005000))}
        << false << OleVariant(u"壹佰元零伍角整");
    QTest::newRow("digit 7") << "f单个整数转中文数" << QList<OleVariant>{OleVariant(7)} << false
                             << OleVariant(u"柒");
    QTest::newRow("digit 7 lower case")
        << "F单个整数转中文数" << QList<OleVariant>{OleVariant(7)} << true << OleVariant(u"柒");
    // An unknown name gives the integer 0 and does not throw, even when a document is there.
    QTest::newRow("unknown name") << "f不存在" << zero << true << OleVariant(0);
    QTest::newRow("line count") << "f细项记录数" << QList<OleVariant>{} << true << OleVariant(3);
    QTest::newRow("minimum, any case")
        << "F最少打印行" << QList<OleVariant>{} << true << OleVariant(12);
    // Same name as the "line count" row, but with a null document pointer, so the answer is 0
    // instead of 3.
    QTest::newRow("document function without a document")
        << "f细项记录数" << QList<OleVariant>{} << false << OleVariant(0);
}

void TestPrintingLogic::functions()
{
    QFETCH(QString, name);
    QFETCH(QList<OleVariant>, args);
    QFETCH(bool, document);
    QFETCH(OleVariant, result);
    // The two values differ, so a mix-up shows: 3 must come back as the line count and 12 as the
    // minimum.
    const DanJuFunctionValues values{3, 12};
    const OleVariant got = DaYinFunctionValue(name, args, document ? &values : nullptr);
    QCOMPARE(got.displayText(), result.displayText());
    // The text alone would not tell the integer 0 from the string "0", so the type is compared as
    // well.
    QCOMPARE(got.type(), result.type());
}

void TestPrintingLogic::badArgumentThrows()
{
    // One call passes no argument at all, the next passes text where a digit is expected. The
    // macro accepts just exceptions derived from std::exception; another type thrown fails the
    // test.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             DaYinFunctionValue(QStringLiteral("f数字转大写金额"), {}));
    QVERIFY_THROWS_EXCEPTION(std::exception, DaYinFunctionValue(QStringLiteral("f单个整数转中文数"),
                                                                {OleVariant(u"七")}));
}

void TestPrintingLogic::declarations()
{
    const auto base = DaYinBaseFunctions();
    const auto doc = DanJuFunctions();
    QCOMPARE(base.size(), 2);
    QCOMPARE(doc.size(), 2);
    for (const auto &f : base + doc) {
        QCOMPARE(f.category, QStringLiteral("Velmora函数"));
        // The declaration must carry the very name that is registered with it; the declaration is
        // printed when it does not.
        QVERIFY2(f.declaration.contains(f.name), qPrintable(f.declaration));
    }
}

void TestPrintingLogic::freeName_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "Note" << QStringList{"Other"} << "Note";
    QTest::newRow("taken") << "Note" << QStringList{"Note"} << "Note(1)";
    QTest::newRow("Note and Note(1) taken")
        << "Note" << QStringList{"Note", "Note(1)"} << "Note(2)";
    // Names are compared without regard to case, but the result keeps the spelling that was asked
    // for: "note" against "NOTE" gives "note(1)".
    QTest::newRow("taken in another case") << "note" << QStringList{"NOTE"} << "note(1)";
    // The lowest free number wins. With Note and Note(2) taken the answer is Note(1), not Note(3).
    QTest::newRow("gap kept") << "Note" << QStringList{"Note", "Note(2)"} << "Note(1)";
}

void TestPrintingLogic::freeName()
{
    QFETCH(QString, base);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QCOMPARE(FreeTemplateName(base, existing), expected);
}

void TestPrintingLogic::safeName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "SHD001"
                           << "SHD001";
    QTest::newRow("chinese") << "送货单001"
                             << "送货单001";
    QTest::newRow("slashes") << "a/b\\c"
                             << "a_b_c";
    // Slashes turn into underscores, a double dot shrinks to a single one and leading dots go, so
    // "../../etc/passwd" ends as "_._etc_passwd".
    QTest::newRow("climbing") << "../../etc/passwd"
                              << "_._etc_passwd";
    QTest::newRow("only dots") << ".."
                               << "";
    // Control characters vanish and are not replaced by an underscore. The NUL is appended as a
    // QChar because a C string literal would end at it.
    QTest::newRow("control characters") << QString("A\nB\tC") + QChar(0) + "D"
                                        << "ABCD";
    QTest::newRow("leading dot and space") << " .hidden"
                                           << "hidden";
    QTest::newRow("absolute") << "/tmp/x"
                              << "_tmp_x";
}

void TestPrintingLogic::safeName()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString got = SafeFileBaseName(text);
    QCOMPARE(got, expected);
    // Holds for every row whatever its expected text says, so a new row with a careless
    // expectation still cannot let a separator or a double dot through.
    QVERIFY(!got.contains(u'/') && !got.contains(u'\\') && !got.contains(QStringLiteral("..")));
}

void TestPrintingLogic::exportName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "DJBH"
                            << "SHD001";
    QTest::newRow("field in another case") << "djbh"
                                           << "SHD001";
    QTest::newRow("empty key") << ""
                               << "";
    QTest::newRow("not a field") << "NOSUCH"
                                 << "";
    // BZ is a real field, but its value in the row is null; that gives the same empty name as an
    // unknown field.
    QTest::newRow("empty value") << "BZ"
                                 << "";
    QTest::newRow("value with a path") << "WLDW"
                                       << "甲_乙";
}

void TestPrintingLogic::exportName()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    platform::db::DataPacket zb;
    using platform::db::FieldType;
    zb.fields = {
        {"DJBH", FieldType::String}, {"WLDW", FieldType::String}, {"BZ", FieldType::String}};
    // Values are matched to zb.fields by position, so the order here must follow the field list
    // above.
    zb.rows = {{OleVariant(u"SHD001"), OleVariant(u"甲/乙"), OleVariant::null()}};
    QCOMPARE(ExportNameFromField(zb, field), expected);
    // The fields stay and just the row goes: with no record even DJBH must yield an empty name.
    zb.rows.clear();
    QCOMPARE(ExportNameFromField(zb, field), QString());
}

void TestPrintingLogic::minLines_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    // An empty text means that no file is written at all, so this row reads from a missing ini
    // file and gets the default 10.
    QTest::newRow("nothing stored") << "" << 10;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("60") << "60" << 50;
    QTest::newRow("15") << "15" << 15;
    QTest::newRow("-3") << "-3" << 1;
    // Text that is no number falls back to 10, while -3 is a number and is raised to the lower
    // limit 1.
    QTest::newRow("not a number") << "abc" << 10;
}

void TestPrintingLogic::minLines()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Set.Ini");
    const QString section = QStringLiteral("FrmSonHuoDanDaYin");
    if (!stored.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written by hand and not through WriteMinLines, so the test pins the stored format:
        // template type, template name and "MinNum" run together as the key, in UTF-8.
        f.write(("[FrmSonHuoDanDaYin]\r\nShdMb默认MinNum=" + stored + "\r\n").toUtf8());
    }
    QCOMPARE(ReadMinLines(ini, section, "ShdMb", "默认"), expected);
    QCOMPARE(ReadMinLines(ini, section, "ShdMb", "另一个"), 10);
    WriteMinLines(ini, section, "ShdMb", "另一个", 33);
    QCOMPARE(ReadMinLines(ini, section, "ShdMb", "另一个"), 33);
    // Read again after the write for the other template, to prove that storing 33 there left this
    // key as it was.
    QCOMPARE(ReadMinLines(ini, section, "ShdMb", "默认"), expected);
}

void TestPrintingLogic::copiesClamp()
{
    // Copies are kept within 1 to 10 and lines within 1 to 50; a value inside the range passes
    // unchanged.
    QCOMPARE(ClampCopies(0), 1);
    QCOMPARE(ClampCopies(11), 10);
    QCOMPARE(ClampCopies(4), 4);
    QCOMPARE(ClampMinLines(0), 1);
    QCOMPARE(ClampMinLines(60), 50);
}

void TestPrintingLogic::localStore()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dymb.mdb");
    QVERIFY(QFile::copy(testsupport::binaryDir() + "/data/dymb.mdb", file));
    // QFile::copy takes over the permissions of the source. Were that file read-only, the inserts
    // below would fail.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    platform::db::Database db;
    QString error;
    QVERIFY2(db.attach(file, {}, &error), qPrintable(error));
    TLocalTemplates local(db);
    const QByteArray body("<report>模板</report>");
    QVERIFY2(local.insert("ShdMb", "B模板", body, &error), qPrintable(error));
    QVERIFY(local.insert("ShdMb", "A模板", "a", &error));
    // A template of another type, which the ShdMb list below must leave out.
    QVERIFY(local.insert("ShMxTjMb", "其他", "x", &error));
    // Names are unique within a type regardless of case: "a模板" collides with the "A模板" stored just
    // before.
    QVERIFY2(!local.insert("ShdMb", "a模板", "dup", &error), "a name the type has");

    QStringList names;
    QVERIFY(local.names("ShdMb", &names, &error));
    // B was inserted before A, so this order shows that the list is sorted.
    QCOMPARE(names, (QStringList{"A模板", "B模板"}));

    QByteArray got;
    // Starts at -1, a count no lookup gives, so the comparisons prove that body() has set it.
    int rows = -1;
    QVERIFY(local.body("ShdMb", "B模板", &got, &rows, &error));
    QCOMPARE(rows, 1);
    QCOMPARE(got, body);
    // A missing name makes the call return false, yet the row count is still set, to 0.
    QVERIFY(!local.body("ShdMb", "没有", &got, &rows, &error));
    QCOMPARE(rows, 0);

    QVERIFY(local.updateBody("ShdMb", "B模板", "new", &error));
    QVERIFY(local.body("ShdMb", "B模板", &got, &rows, &error));
    QCOMPARE(got, QByteArray("new"));
    // Detached while the directory still exists; an open database file could keep QTemporaryDir
    // from removing it on some platforms.
    db.detach();
}

// A quote inside a value is doubled, so O'Neil becomes 'O''Neil' in the where part and the new
// name is treated the same way in the set part.
void TestPrintingLogic::quotedNames()
{
    // A name with a quote stays one literal, on the server and locally.
    QCOMPARE(templatesql::rename("ShdMb", "O'Neil", "新'名"),
             QStringLiteral("update dymb set mbm = '新''名' where mblx = 'ShdMb' and mbm = "
                            "'O''Neil'"));
    QCOMPARE(templatesql::list("ShdMb"),
             QStringLiteral("select mbm from dymb where mblx = 'ShdMb' order by mbm asc"));
}

QTEST_GUILESS_MAIN(TestPrintingLogic)
#include "tst_printing_logic.moc"
