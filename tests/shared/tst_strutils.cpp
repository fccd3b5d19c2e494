#include "shared/StrUtils.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestStrUtils final : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void repeat_data();
    void repeat();
    void ipText_data();
    void ipText();
    void formatFloat_data();
    void formatFloat();
    void moneyInWords_data();
    void moneyInWords();
    void moneyInWordsRefusesWhatItCannotWrite_data();
    void moneyInWordsRefusesWhatItCannotWrite();
    void digitInWords_data();
    void digitInWords();
    void trimBlanks_data();
    void trimBlanks();
};

void TestStrUtils::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("empty text") << ""
                                << "," << QStringList();
    QTest::newRow("no separator in text") << "abc"
                                          << "," << QStringList{"abc"};
    QTest::newRow("plain") << "a,b,c"
                           << "," << QStringList{"a", "b", "c"};
    QTest::newRow("empty inner part kept") << "a,,b"
                                           << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << ",a"
                                       << "," << QStringList{"", "a"};
    QTest::newRow("trailing separator adds nothing") << "a,b,"
                                                     << "," << QStringList{"a", "b"};
    QTest::newRow("only a separator") << ","
                                      << "," << QStringList{""};
    QTest::newRow("two trailing separators") << "a,,"
                                             << "," << QStringList{"a", ""};
    QTest::newRow("long separator") << "a||b|c||"
                                    << "||" << QStringList{"a", "b|c"};
    QTest::newRow("long separator, overlapping") << "a|||b"
                                                 << "||" << QStringList{"a", "|b"};
    QTest::newRow("empty separator") << "a,b"
                                     << "" << QStringList{"a,b"};
    QTest::newRow("Chinese") << "甲；乙；丙"
                             << "；" << QStringList{"甲", "乙", "丙"};
}

void TestStrUtils::split()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitToStrArr(text, separator), parts);
}

void TestStrUtils::repeat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("three zeros") << "0" << 3 << "000";
    QTest::newRow("minus one") << "0" << -1 << "";
    QTest::newRow("zero") << "ab" << 0 << "";
    QTest::newRow("several characters") << "ab" << 2 << "abab";
    QTest::newRow("empty text") << "" << 5 << "";
}

void TestStrUtils::repeat()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, result);
    QCOMPARE(RepeatStr(text, count), result);
}

void TestStrUtils::ipText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isIp");
    QTest::newRow("lan address") << "192.168.1.10" << true;
    QTest::newRow("trailing dot") << "1.2.3.4." << true;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("two trailing dots") << "1.2.3.4.." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("range not checked") << "300.1.1.1" << true;
    QTest::newRow("negative passes") << "-2.1.1.1" << true;
    QTest::newRow("minus one refused") << "1.2.-1.4" << false;
    QTest::newRow("lone sign") << "1.2.-.4" << false;
    QTest::newRow("blank in a part") << "1.2.3. 4" << false;
    QTest::newRow("too big for an integer") << "1.2.3.99999999999" << false;
}

void TestStrUtils::ipText()
{
    QFETCH(QString, text);
    QFETCH(bool, isIp);
    QCOMPARE(IsIpStr(text), isIp);
}

void TestStrUtils::formatFloat_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 2 << "" << 0.5 << "0.50";
    QTest::newRow("three decimals") << 3 << "" << 12.3456 << "12.346";
    QTest::newRow("no decimals") << 0 << "" << 2.5 << "3";
    QTest::newRow("no decimals, negative") << 0 << "" << -2.5 << "-3";
    QTest::newRow("written half rounds up") << 2 << "" << 1.005 << "1.01";
    QTest::newRow("negative written half") << 2 << "" << -1.005 << "-1.01";
    QTest::newRow("no double rounding") << 3 << "" << 0.12349 << "0.123";
    QTest::newRow("no double rounding at 4") << 4 << "" << 0.123449 << "0.1234";
    QTest::newRow("four decimals") << 4 << "" << 2.00005 << "2.0001";
    QTest::newRow("small negative") << 2 << "" << -0.004 << "0.00";
    QTest::newRow("whole number") << 2 << "" << 7.0 << "7.00";
    QTest::newRow("leading zero") << 2 << "" << 0.07 << "0.07";
    QTest::newRow("grouping pattern") << 2 << "#,##0" << 1234567.891 << "1,234,567.89";
    QTest::newRow("pattern below one") << 2 << "#,##0" << 0.5 << "0.50";
    QTest::newRow("pattern for negative") << 2 << "#,##0" << -1234.5 << "-1234.50";
    QTest::newRow("beyond currency range") << 2 << "" << 1e16 << "10000000000000000.00";
    QTest::newRow("more than four decimals") << 6 << "" << 1.5 << "1.500000";
}

void TestStrUtils::formatFloat()
{
    QFETCH(int, decimals);
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatFloatN(decimals, pattern, value), text);
}

void TestStrUtils::moneyInWords_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    // Worked rows.
    QTest::newRow("0.5") << 0.5 << "伍角整";
    QTest::newRow("10") << 10.0 << "壹拾元整";
    QTest::newRow("10.05") << 10.05 << "壹拾元零伍分整";
    QTest::newRow("100.05") << 100.05 << "壹佰元零伍分整";
    QTest::newRow("1010") << 1010.0 << "壹仟零壹拾元整";
    QTest::newRow("1000000") << 1000000.0 << "壹佰万元整";
    QTest::newRow("10000001") << 10000001.0 << "壹仟万零壹元整";
    QTest::newRow("20000000") << 20000000.0 << "贰仟万元整";
    QTest::newRow("100000000") << 100000000.0 << "壹亿元整";
    QTest::newRow("123456789.12") << 123456789.12
                                  << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分整";
    QTest::newRow("5000000000.5") << 5000000000.5 << "伍拾亿元零伍角整";
    QTest::newRow("-12.3") << -12.3 << "负壹拾贰元叁角整";
    QTest::newRow("9.999") << 9.999 << "壹拾元整";
    QTest::newRow("0") << 0.0 << "零元整";
    QTest::newRow("0.001") << 0.001 << "零元整";
    QTest::newRow("-0.004") << -0.004 << "零元整";
    // Derived from the usual way of writing amounts on a cheque.
    QTest::newRow("0.01") << 0.01 << "壹分整";
    QTest::newRow("0.1") << 0.1 << "壹角整";
    QTest::newRow("1.01") << 1.01 << "壹元零壹分整";
    QTest::newRow("1.1") << 1.1 << "壹元壹角整";
    QTest::newRow("1004.5") << 1004.5 << "壹仟零肆元伍角整";
    QTest::newRow("60000.06") << 60000.06 << "陆万元零陆分整";
    QTest::newRow("100010") << 100010.0 << "壹拾万零壹拾元整";
    QTest::newRow("100500") << 100500.0 << "壹拾万零伍佰元整";
    QTest::newRow("110000") << 110000.0 << "壹拾壹万元整";
    QTest::newRow("300000") << 300000.0 << "叁拾万元整";
    QTest::newRow("10000100") << 10000100.0 << "壹仟万零壹佰元整";
    QTest::newRow("101000000") << 101000000.0 << "壹亿零壹佰万元整";
    QTest::newRow("100000000.01") << 100000000.01 << "壹亿元零壹分整";
    QTest::newRow("1000000000") << 1000000000.0 << "壹拾亿元整";
    QTest::newRow("1000000001") << 1000000001.0 << "壹拾亿零壹元整";
    QTest::newRow("1000010000") << 1000010000.0 << "壹拾亿零壹万元整";
    QTest::newRow("1200000000") << 1200000000.0 << "壹拾贰亿元整";
    QTest::newRow("largest") << 9999999999.99
                             << "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
    // Halves of a fen go to the even neighbour (both values are exact in binary).
    QTest::newRow("0.125 to even") << 0.125 << "壹角贰分整";
    QTest::newRow("0.375 to even") << 0.375 << "叁角捌分整";
    QTest::newRow("-0.005 is zero") << -0.005 << "零元整";
}

void TestStrUtils::moneyInWords()
{
    QFETCH(double, amount);
    QFETCH(QString, words);
    QCOMPARE(JinEDaXie(amount), words);
}

void TestStrUtils::moneyInWordsRefusesWhatItCannotWrite_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("10^10") << 1e10;
    QTest::newRow("-10^10") << -1e10;
    QTest::newRow("rounds up to 10^10") << 9999999999.995;
    QTest::newRow("huge") << 1e300;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

void TestStrUtils::moneyInWordsRefusesWhatItCannotWrite()
{
    QFETCH(double, amount);
    QCOMPARE(JinEDaXie(amount), QString::fromUtf16(JinEDaXieInvalid));
}

void TestStrUtils::digitInWords_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("word");
    const QString words = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    for (int n = 0; n <= 9; ++n) {
        QTest::addRow("%d", n) << n << words.mid(n, 1);
        if (n > 0)
            QTest::addRow("-%d", n) << -n << words.mid(n, 1);
    }
    QTest::newRow("10") << 10 << "";
    QTest::newRow("-10") << -10 << "";
}

void TestStrUtils::digitInWords()
{
    QFETCH(int, n);
    QFETCH(QString, word);
    QCOMPARE(SuZiDaXie(n), word);
}

void TestStrUtils::trimBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks") << "  a b  "
                            << "a b";
    QTest::newRow("tabs and breaks") << "\t\r\na\n"
                                     << "a";
    QTest::newRow("ideographic space kept")
        << QString::fromUtf16(u"\u3000甲\u3000") << QString::fromUtf16(u"\u3000甲\u3000");
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStrUtils::trimBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimBlanks(text), trimmed);
}

QTEST_GUILESS_MAIN(TestStrUtils)
#include "tst_strutils.moc"
