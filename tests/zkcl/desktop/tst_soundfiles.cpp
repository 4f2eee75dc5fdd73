// Which sound names become paths, and the sound files the build makes beside the programs.
#include "desktop/SoundFiles.h"
#include "zkcl/desktop/EmptyFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <set>

using namespace zk::cl;
using namespace Qt::StringLiterals;

namespace {

// The parts of a RIFF WAVE file that matter to a player.
struct Wave {
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    QByteArray data;
};

// Returns a Wave with every field zero when the header is not RIFF/WAVE, and leaves any field at
// zero if its chunk is missing. It walks the chunks from offset 12, where each one has a 4-byte id
// and a 4-byte little-endian size in front of its body.
Wave readWave(const QByteArray& file) {
    Wave wave;
    if (!file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") {
        return wave;
    }
    qsizetype at = 12;
    // The loop goes on only while a whole 8-byte chunk header fits.
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const char* body = file.constData() + at + 8;
        // The fields need 16 bytes of body; bits lies at offset 14, after the byte rate at 8 and
        // the block align at 12.
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= file.size()) {
            wave.format = qFromLittleEndian<quint16>(body);
            wave.channels = qFromLittleEndian<quint16>(body + 2);
            wave.rate = qFromLittleEndian<quint32>(body + 4);
            wave.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            // mid stops at the file's end if the size claims more than is there.
            wave.data = file.mid(at + 8, size);
        }
        // A chunk body of odd length is followed by one pad byte, so a 5-byte chunk moves the
        // position by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wave;
}

qint16 sample(const QByteArray& data, qsizetype index) {
    // Reads the index-th 16-bit little-endian sample; the caller keeps index below data.size() /
    // 2.
    return qFromLittleEndian<qint16>(data.constData() + 2 * index);
}

}  // namespace

class TestSoundFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyShippedNamesBecomePaths_data();
    void onlyShippedNamesBecomePaths();
    void builtFilesArePlayable();
};

void TestSoundFiles::onlyShippedNamesBecomePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");  // the folder ("first", "second") or empty for nothing

    QTest::newRow("in the first folder") << u"zkcl_5minsleft_ru.wav"_s << u"first"_s;
    // This name exists in both folders, and the folder listed first is the one chosen.
    QTest::newRow("first folder wins") << u"zkcl_5minsleft_eng.wav"_s << u"first"_s;
    QTest::newRow("only in the second") << u"zkcl_movetoothercomp_eng.wav"_s << u"second"_s;
    QTest::newRow("a folder by that name") << u"zkcl_maxpostpay_ru.wav"_s << QString();
    // other.wav exists in the first folder, so it is refused because its name is not shipped, not
    // because the file is missing.
    QTest::newRow("a file there but not ours") << u"other.wav"_s << QString();
    // first/x.wav exists, so this name would reach a real file if it were simply joined to the
    // folder.
    QTest::newRow("up and out") << u"../x.wav"_s << QString();
    QTest::newRow("absolute") << u"/etc/passwd"_s << QString();
    // Joined to the folder, this would lead back to the existing folder "first".
    QTest::newRow("a name and then up") << u"zkcl_5minsleft_ru.wav/../.."_s << QString();
    // sub/zkcl_5minsleft_ru.wav exists under the first folder, yet it is still refused.
    QTest::newRow("through a folder") << u"sub/zkcl_5minsleft_ru.wav"_s << QString();
    QTest::newRow("other case") << u"ZKCL_5MINSLEFT_RU.WAV"_s << QString();
    QTest::newRow("line end") << u"zkcl_5minsleft_ru.wav\r\n"_s << QString();
    QTest::newRow("space") << u" zkcl_5minsleft_ru.wav"_s << QString();
    QTest::newRow("nul inside") << u"zkcl_5minsleft_ru.wav\u0000x"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSoundFiles::onlyShippedNamesBecomePaths() {
    QFETCH(QString, name);
    QFETCH(QString, found);
    QTemporaryDir root;
    const QString first = root.filePath(u"first/sounds"_s);
    const QString second = root.filePath(u"second/sounds"_s);
    createEmptyFile(first + u"/zkcl_5minsleft_ru.wav"_s);
    createEmptyFile(first + u"/zkcl_5minsleft_eng.wav"_s);
    createEmptyFile(second + u"/zkcl_5minsleft_eng.wav"_s);
    createEmptyFile(second + u"/zkcl_movetoothercomp_eng.wav"_s);
    createEmptyFile(first + u"/other.wav"_s);
    createEmptyFile(first + u"/sub/zkcl_5minsleft_ru.wav"_s);
    createEmptyFile(root.filePath(u"first/x.wav"_s));
    // A folder by the sound's name is no sound.
    QVERIFY(QDir().mkpath(first + u"/zkcl_maxpostpay_ru.wav"_s));

    // Folders are searched in the order given.
    const QString path = soundPath(name, {first, second});
    if (found.isEmpty()) {
        QCOMPARE(path, QString());
    } else {
        // A match is the folder and the name joined as they are, with no other change to the path.
        QCOMPARE(path, root.filePath(found + u"/sounds/"_s + name));
    }
}

void TestSoundFiles::builtFilesArePlayable() {
    const QString stage = qEnvironmentVariable("ZK_STAGE_DIR");
    QVERIFY2(!stage.isEmpty(), "ZK_STAGE_DIR names where the build puts the programs");
    const QString dir = stage + u"/sounds"_s;

    // Eight shipped names, each of which must have a built file in the stage folder.
    QCOMPARE(soundNames().size(), 8);
    std::set<QByteArray> seen;
    for (const QString& name : soundNames()) {
        QFile file(soundPath(name, {dir}));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(dir + u'/' + name));
        const QByteArray bytes = file.readAll();
        const Wave wave = readWave(bytes);
        // Format 1 is plain PCM: mono, 22050 samples a second, 16 bits each.
        QCOMPARE(wave.format, quint16(1));
        QCOMPARE(wave.channels, quint16(1));
        QCOMPARE(wave.rate, quint32(22050));
        QCOMPARE(wave.bits, quint16(16));
        // Two bytes per sample, since the sound is mono and 16-bit.
        const qsizetype samples = wave.data.size() / 2;
        // Between half a second (11025 samples) and one and a half seconds (33075 samples) long.
        QVERIFY2(samples > 22050 / 2, qPrintable(name));
        QVERIFY2(samples < 22050 * 3 / 2, qPrintable(name));
        // Faded in and out: no click at either end.
        QVERIFY2(qAbs(sample(wave.data, 0)) < 100, qPrintable(name));
        QVERIFY2(qAbs(sample(wave.data, samples - 1)) < 100, qPrintable(name));
        qint16 loudest = 0;
        for (qsizetype i = 0; i < samples; ++i) {
            loudest = std::max<qint16>(loudest, qAbs(sample(wave.data, i)));
        }
        // The peak must pass 8000, about a quarter of the 16-bit full scale, so no sound is near
        // silent.
        QVERIFY2(loudest > 8000, qPrintable(name));
        // A SHA-256 of the samples goes into a set; if the same hash is already there, insert
        // reports false, which catches two names sharing the same audio.
        QVERIFY2(
            seen.insert(QCryptographicHash::hash(wave.data, QCryptographicHash::Sha256)).second,
            qPrintable(name + u" sounds like another"_s));
    }
}

QTEST_GUILESS_MAIN(TestSoundFiles)
#include "tst_soundfiles.moc"
