// The text of the club-computer protocol: its layout, fields, dates and code pages.
#include "protocol/ZKProtocol.h"

#include <QtTest>

using namespace zk;

class TestProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void fields_data();
    void fields();
    void encodeAndDates();
    void codePages();
};

// Each row gives the raw text and the version, name and value it must decode to. Read from the
// rows: the first three characters are the version, the fourth is skipped whatever it is, the name
// runs up to the first '=', and the value is everything after it, further '=' included. Text with
// no '=' yields a null value.
void TestProtocol::decode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("no value") << QStringLiteral("v01.pinganswer") << QStringLiteral("v01")
                              << QStringLiteral("pinganswer") << QString();
    QTest::newRow("value holding =") << QStringLiteral("v01.RetInfo=a=b") << QStringLiteral("v01")
                                     << QStringLiteral("RetInfo") << QStringLiteral("a=b");
    QTest::newRow("any fourth character") << QStringLiteral("v01:ping=1") << QStringLiteral("v01")
                                          << QStringLiteral("ping") << QStringLiteral("1");
    // Blanks and control characters are stripped from both ends before the split, so the trailing
    // "\r\n\x01" leaves no trace in the name.
    QTest::newRow("blanks and controls trimmed")
        << QStringLiteral(" \t\r\nv01.pinganswer\r\n\x01") << QStringLiteral("v01")
        << QStringLiteral("pinganswer") << QString();
    QTest::newRow("other version") << QStringLiteral("v02.ping") << QStringLiteral("v02")
                                   << QStringLiteral("ping") << QString();
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
    // Text shorter than four characters still yields what it has as the version, with name and
    // value empty.
    QTest::newRow("too short") << QStringLiteral("v0") << QStringLiteral("v0") << QString()
                               << QString();
    // Only the value is capped, not the whole message: of 1500 characters after "v01.RetInfo=",
    // 1000 - 8 = 992 survive.
    QTest::newRow("long value cut")
        << QStringLiteral("v01.RetInfo=") + QString(1500, u'x') << QStringLiteral("v01")
        << QStringLiteral("RetInfo") << QString(1000 - 8, u'x');
}

void TestProtocol::decode() {
    QFETCH(QString, text);
    QFETCH(QString, version);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const DecodedMessage m = DecodeMessage(text);
    QCOMPARE(m.version, version);
    QCOMPARE(m.name, name);
    QCOMPARE(m.value, value);
}

// Fields of a value are separated by '/'. Asking past the last field gives kParamMissing, which is
// kept apart from an empty field. An empty value still has one empty field at index 0, and "a/"
// has an empty second one. A single field is cut to 2000 characters.
void TestProtocol::fields_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");
    const QString marker = QLatin1String(kParamMissing);
    QTest::newRow("first") << QStringLiteral("a/b") << 0 << QStringLiteral("a");
    QTest::newRow("second") << QStringLiteral("a/b") << 1 << QStringLiteral("b");
    QTest::newRow("past the end") << QStringLiteral("a/b") << 2 << marker;
    QTest::newRow("empty value, first field") << QString() << 0 << QString();
    QTest::newRow("empty value, second") << QString() << 1 << marker;
    QTest::newRow("trailing separator") << QStringLiteral("a/") << 1 << QString();
    QTest::newRow("long field") << QString(2500, u'y') << 0 << QString(2000, u'y');
}

void TestProtocol::fields() {
    QFETCH(QString, value);
    QFETCH(int, n);
    QFETCH(QString, field);
    QCOMPARE(GetParam(value, n), field);
}

void TestProtocol::encodeAndDates() {
    // EncodeMessage only prefixes "v01."; the gateway test finds inet_block or inet_unblock
    // anywhere in the text, so a leading "x " still matches.
    QCOMPARE(EncodeMessage(QStringLiteral("ping=1")), QStringLiteral("v01.ping=1"));
    QVERIFY(isGatewayMessage(QStringLiteral("inet_block=127.0.0.2")));
    QVERIFY(isGatewayMessage(QStringLiteral("x inet_unblock=1")));
    QVERIFY(!isGatewayMessage(QStringLiteral("blocked=km")));
    // Wire dates are six dash-separated numbers with no zero padding.
    QCOMPARE(FormatWireDate(TDateTime::encode(2004, 3, 5, 14, 7, 9)),
             QStringLiteral("2004-3-5-14-7-9"));
    QCOMPARE(ParseWireDate(QStringLiteral("2004-3-5-14-7-9")),
             QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9)));
    // Rejected: empty text, five or seven parts, month 13, hour 24, and a part that is not a
    // number.
    for (const char* bad : {"", "2004-3-5-14-7", "2004-13-5-14-7-9", "2004-3-5-24-0-0",
                            "2004-3-5-14-7-x", "2004-3-5-14-7-9-1"}) {
        QVERIFY2(!ParseWireDate(QString::fromLatin1(bad)).isValid(), bad);
    }
}

void TestProtocol::codePages() {
    const QString text = QStringLiteral("Ёлка Привет №5 — €");
    const QByteArray cp1251 = encodeWire(text, WireEncoding::Cp1251);
    // Cp1251 spends one byte per character, so the byte count equals the character count, and
    // characters 0 and 5 can be checked by position.
    QCOMPARE(cp1251.size(), text.size());
    QCOMPARE(uchar(cp1251[0]), uchar(0xA8));
    QCOMPARE(uchar(cp1251[5]), uchar(0xCF));
    QCOMPARE(decodeWire(cp1251, WireEncoding::Cp1251), text);
    // Characters outside the code page become '?' one for one rather than failing the encode.
    QCOMPARE(encodeWire(QStringLiteral("日本"), WireEncoding::Cp1251), QByteArray("??"));
    QCOMPARE(decodeWire(QByteArray("\x98"), WireEncoding::Cp1251), QString(QChar(0xFFFD)));
    QCOMPARE(decodeWire(encodeWire(text, WireEncoding::Utf8), WireEncoding::Utf8), text);
    // A byte that is not valid UTF-8 becomes one U+FFFD, and the bytes around it are kept.
    QCOMPARE(decodeWire(QByteArray("a\xff"
                                   "b"),
                        WireEncoding::Utf8),
             QStringLiteral("a\uFFFDb"));
    // Every byte decodes, and every decoded character but the hole at 0x98 encodes back to it.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        if (b != 0x98) {
            QCOMPARE(encodeWire(decodeWire(one, WireEncoding::Cp1251), WireEncoding::Cp1251), one);
        }
    }
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
