// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
#include "ansi.h"
#include "values.h"

#include <QTest>

#include <clocale>
#include <cstdlib>
#include <limits>

// Checks numeric parsing, rounding into Integer, number patterns and the Windows-1252 conversion
// of text to bytes and back.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void numericValueReadsTheLeadingNumber_data();
    void numericValueReadsTheLeadingNumber();
    void textToDoubleAcceptsOnlyNumbers_data();
    void textToDoubleAcceptsOnlyNumbers();
    void toIntegerRoundsTiesToEven_data();
    void toIntegerRoundsTiesToEven();
    void integerArithmeticOverflows();
    void pointIsTheDecimalSeparatorInAnyLanguage();
    void patterns_data();
    void patterns();
    void ansiRoundTrip_data();
    void ansiRoundTrip();
    void ansiEveryByte_data();
    void ansiEveryByte();
    void ansiHasNoByte_data();
    void ansiHasNoByte();
};

void TestValues::numericValueReadsTheLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    // A sign alone reads as 0.
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("digits") << "512" << 512.0;
    QTest::newRow("negative") << "-243" << -243.0;
    QTest::newRow("leading zeros") << "0081" << 81.0;
    // Reading stops at the first character that cannot continue the number, here the trailing
    // minus.
    QTest::newRow("trailing minus") << "12-" << 12.0;
    QTest::newRow("line break after") << "12\r\n" << 12.0;
    // Blanks are skipped even between digits, so "  1 2" reads as 12.
    QTest::newRow("blanks skipped") << "  1 2" << 12.0;
    QTest::newRow("fraction") << "5.5\r\n" << 5.5;
    QTest::newRow("letters first") << "abc12" << 0.0;
    // A second minus ends the reading before any digit, giving 0.
    QTest::newRow("double minus") << "--5" << 0.0;
    // 1E3 is 1000; the x ends the reading.
    QTest::newRow("exponent") << "1E3x" << 1000.0;
    // An exponent with no digits is ignored, leaving 7.
    QTest::newRow("dangling exponent") << "7E-" << 7.0;
    QTest::newRow("plus sign") << "+9" << 9.0;
    // Unlike a blank, a carriage return ends the number, so the 4 is not read.
    QTest::newRow("carriage return stops") << "3\r4" << 3.0;
    // A value too large for a double gives infinity instead of an error.
    QTest::newRow("beyond a double") << "1E400" << std::numeric_limits<double>::infinity();
    QTest::newRow("beyond a double, negative") << "-1E400" << -std::numeric_limits<double>::infinity();
}

void TestValues::numericValueReadsTheLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(numericValue(text), value);
}

void TestValues::textToDoubleAcceptsOnlyNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("score") << "17" << true << 17.0;
    QTest::newRow("blanks around") << " 3 " << true << 3.0;
    // The strict conversion accepts only a whole number, with blanks around it; anything else
    // throws.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "nome" << false << 0.0;
    QTest::newRow("trailing junk") << "12x" << false << 0.0;
}

void TestValues::textToDoubleAcceptsOnlyNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    if (valid) {
        QCOMPARE(textToDouble(text), value);
    } else {
        try {
            textToDouble(text);
            QFAIL("a text that is not a number was converted");
        } catch (const RuntimeError &error) {
            // Every rejected text throws a RuntimeError with number 13.
            QCOMPARE(error.number, 13);
        }
    }
}

void TestValues::toIntegerRoundsTiesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("overflows");
    // Ties go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
    QTest::newRow("2.5") << 2.5 << 2 << false;
    QTest::newRow("3.5") << 3.5 << 4 << false;
    QTest::newRow("-2.5") << -2.5 << -2 << false;
    QTest::newRow("2.4") << 2.4 << 2 << false;
    // 32767 and -32768 are the ends of the range that toInteger accepts.
    QTest::newRow("top") << 32767.0 << 32767 << false;
    QTest::newRow("bottom") << -32768.0 << -32768 << false;
    // 32767.5 rounds to the even 32768, which is past the top, so it overflows.
    QTest::newRow("tie above top") << 32767.5 << 0 << true;
    QTest::newRow("above top") << 32768.0 << 0 << true;
    QTest::newRow("below bottom") << -32769.0 << 0 << true;
    // Infinity and NaN have no integer and overflow too.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0 << true;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0 << true;
}

void TestValues::toIntegerRoundsTiesToEven()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QFETCH(bool, overflows);
    try {
        const Integer result = toInteger(value);
        QVERIFY(!overflows);
        QCOMPARE(result.toInt(), expected);
    } catch (const RuntimeError &error) {
        QVERIFY(overflows);
        // An overflow throws a RuntimeError with number 6.
        QCOMPARE(error.number, 6);
    }
}

void TestValues::integerArithmeticOverflows()
{
    Integer count = 32766;
    // 32766 + 1 stays in range; one more step passes 32767 and throws.
    count += 1;
    QCOMPARE(count.toInt(), 32767);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, count += 1);
    // -(-32768) is 32768, past the top, so negation throws too.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, -Integer(-32768));
    QCOMPARE((Integer(-12) * Integer(3)).toInt(), -36);
}

// The window's toolkit switches the process to the desktop's language; in
// Italian the C library's decimal separator is the comma.
void TestValues::pointIsTheDecimalSeparatorInAnyLanguage()
{
    if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8"))
        QSKIP("the it_IT.UTF-8 locale is not generated (scripts/setup makes it when run as root)");
    // Checks that the locale really uses the comma: strtod stops at the point and gives 1.0.
    const bool commaLocale = std::strtod("1.5", nullptr) == 1.0;
    const double loose = numericValue(QStringLiteral("1.5"));
    double strict = 0;
    bool strictFailed = false;
    try {
        strict = textToDouble(QStringLiteral("2.5"));
    } catch (const RuntimeError &) {
        strictFailed = true;
    }
    // Under a comma locale, numericValue still stops at the comma, giving 1.
    const double comma = numericValue(QStringLiteral("1,5"));
    // The C locale is restored before the checks, because a failing QVERIFY returns early and
    // would leave later tests under the comma locale.
    std::setlocale(LC_NUMERIC, "C");
    QVERIFY(commaLocale);
    QCOMPARE(loose, 1.5);
    QVERIFY(!strictFailed);
    QCOMPARE(strict, 2.5);
    QCOMPARE(comma, 1.0);
}

void TestValues::patterns_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("#0 negative") << -7.0 << "#0" << "-7";
    QTest::newRow("#0 zero") << 0.0 << "#0" << "0";
    QTest::newRow("###0") << 1234.0 << "###0" << "1234";
    // The #### pattern puts no grouping separators in 12345.
    QTest::newRow("####0 no grouping") << 12345.0 << "####0" << "12345";
    QTest::newRow("####0 negative") << -243.0 << "####0" << "-243";
    // "00" pads to two digits: 5 becomes 05, and 0 becomes 00.
    QTest::newRow("00 pads") << 5.0 << "00" << "05";
    QTest::newRow("00 zero") << 0.0 << "00" << "00";
    QTest::newRow("00 two digits") << 59.0 << "00" << "59";
    // An empty pattern gives the plain number.
    QTest::newRow("empty pattern") << 9.0 << "" << "9";
}

void TestValues::patterns()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(value, pattern), text);
}

void TestValues::ansiRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "Anna" << QByteArray("Anna");
    QTest::newRow("accent") << QString::fromUtf8("Niccolò") << QByteArray("Niccol\xF2");
    // The euro sign and the curly quotes each take one byte between 0x80 and 0x9F.
    QTest::newRow("euro and quotes") << QString::fromUtf8("€“”") << QByteArray("\x80\x93\x94");
    QTest::newRow("line break") << "12\r\n" << QByteArray("12\r\n");
}

void TestValues::ansiRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toAnsi(text), bytes);
    QCOMPARE(fromAnsi(bytes), text);
}

void TestValues::ansiEveryByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("character");
    // Bytes 0x80 to 0x9F as Windows-1252 prints them; "_" marks the five it
    // leaves undefined, which stand for the control character of their own
    // number. Every other byte is the Latin-1 character of its number.
    const QString high = QString::fromUtf8("€_‚ƒ„…†‡ˆ‰Š‹Œ_Ž__‘’“”•–—˜™š›œ_žŸ");
    // Exactly one entry for each byte from 0x80 to 0x9F.
    QCOMPARE(high.size(), 32);
    for (int byte = 0; byte <= 255; ++byte) {
        // By default each byte maps to the character of the same number.
        QChar character(byte);
        if (byte >= 0x80 && byte < 0xA0 && high.at(byte - 0x80) != u'_')
            character = high.at(byte - 0x80);
        QTest::addRow("0x%02X", byte) << byte << QString(character);
    }
}

// Both ways, byte by byte: a name keeps each character through the record
// file, a no-break space and the euro sign as much as a letter.
void TestValues::ansiEveryByte()
{
    QFETCH(int, byte);
    QFETCH(QString, character);
    // A one-byte array, converted both ways below.
    const QByteArray bytes(1, char(byte));
    QCOMPARE(fromAnsi(bytes), character);
    QCOMPARE(toAnsi(character), bytes);
}

void TestValues::ansiHasNoByte_data()
{
    QTest::addColumn<QString>("text");
    // U+0080 has no byte, because byte 0x80 decodes to the euro sign, so it cannot survive the
    // round trip.
    QTest::addRow("C1 control whose byte means the euro") << QString(QChar(0x80));
    QTest::addRow("C1 control whose byte means the small tilde") << QString(QChar(0x98));
    // Characters past the Latin-1 range that are not in the high table have no byte either.
    QTest::addRow("A with macron") << QString(QChar(0x100));
    QTest::addRow("telephone sign") << QString(QChar(0x2121));
    QTest::addRow("replacement character") << QString(QChar(0xFFFD));
}

// What Windows-1252 cannot write is stored as a question mark.
void TestValues::ansiHasNoByte()
{
    QFETCH(QString, text);
    // A and B around the character show that only the character is replaced, by a single question
    // mark.
    QCOMPARE(toAnsi(u'A' + text + u'B'), QByteArray("A?B"));
}

// No QApplication object is created for these slots.
QTEST_APPLESS_MAIN(TestValues)
#include "tst_values.moc"
