// The client's reports about its computer, read from made-up /proc, /sys and os-release trees,
// and read back with the server's own parsers to prove the server sees exactly what was meant.
#include "hardware/HardwareList.h"
#include "link/TaskKilling.h"
#include "protocol/ZKProtocol.h"
#include "system/SystemReport.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk::cl;
using namespace Qt::StringLiterals;

namespace {

// A value as the server reads it out of the datagram that carries it.
QString serverReads(const QString& keyword, const QString& value) {
    // Encodes keyword=value the way the client sends it and decodes it the way the server does;
    // comparing the result with the value shows that nothing was cut or changed on the way.
    return zk::DecodeMessage(zk::EncodeMessage(keyword + u'=' + value)).value;
}

// Asks GetParam for fields 0, 1, 2 and so on, and returns them in order up to the first index for
// which it answers kParamMissing.
QStringList serverFields(const QString& value) {
    QStringList fields;
    for (int n = 0;; ++n) {
        const QString field = zk::GetParam(value, n);
        if (field == QLatin1String(zk::kParamMissing)) {
            return fields;
        }
        fields << field;
    }
}

// A made-up system: /proc, /sys and os-release below a temporary folder.
class FakeSystem {
public:
    // None of the three need to exist; tests leave them out to cover absent data.
    SystemRoots roots() const {
        return {dir_.filePath(u"proc"_s), dir_.filePath(u"sys"_s), dir_.filePath(u"os-release"_s)};
    }
    // QVERIFY in this helper records the failure and returns from the helper only, so the calling
    // test continues but is reported failed.
    void write(const QString& path, const QString& text) {
        const QString full = dir_.filePath(path);
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(text.toUtf8()) == text.toUtf8().size());
    }
    void makeFolder(const QString& path) { QVERIFY(QDir().mkpath(dir_.filePath(path))); }
    void remove(const QString& path) {
        const QString full = dir_.filePath(path);
        QVERIFY(QFileInfo(full).isDir() ? QDir(full).removeRecursively() : QFile::remove(full));
    }
    // A process; one without an executable is a kernel thread.
    void addProcess(qint64 pid, const QString& executable) {
        // Mirrors /proc: a pid folder with an exe link to the executable. The link target need not
        // exist, which lets rows use paths such as "/usr/bin/steam (deleted)".
        const QString folder = u"proc/"_s + QString::number(pid);
        makeFolder(folder);
        if (!executable.isEmpty()) {
            const QByteArray link = QFile::encodeName(dir_.filePath(folder + u"/exe"_s));
            QCOMPARE(::symlink(QFile::encodeName(executable).constData(), link.constData()), 0);
        }
    }

private:
    // Each FakeSystem, and so each test row, gets a fresh tree that is deleted with it.
    QTemporaryDir dir_;
};

// A desktop computer with two fixed disks, a removable one, an empty card reader, two network
// cards and the virtual devices a Linux system has besides.
void buildDesktop(FakeSystem& system) {
    system.write(u"sys/class/dmi/id/board_vendor"_s, u"ASUSTeK COMPUTER INC.\n"_s);
    system.write(u"sys/class/dmi/id/board_name"_s, u"PRIME B450M-A\n"_s);
    system.write(u"sys/class/dmi/id/sys_vendor"_s, u"System manufacturer\n"_s);
    system.write(u"sys/class/dmi/id/product_name"_s, u"System Product Name\n"_s);
    // Two processor entries with the same model give the "2 logical CPUs" item.
    system.write(u"proc/cpuinfo"_s,
                 u"processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 5 3600 "
                 u"6-Core Processor\n\nprocessor\t: 1\nvendor_id\t: AuthenticAMD\nmodel name\t: "
                 u"AMD Ryzen 5 3600 6-Core Processor\n\n"_s);
    // 16318412 kB comes out as "RAM=16 GB" in kDesktopItems.
    system.write(u"proc/meminfo"_s, u"MemTotal:       16318412 kB\nMemFree:         1234 kB\n"_s);
    // The kernel names the disks in the order it finds them; the report must not follow it.
    system.write(u"sys/block/nvme0n1/device/model"_s, u"WDC WDS100T2B0C\n"_s);
    // The size is in 512-byte sectors: 1953525168 × 512 is about 1.0e12 bytes, shown as "1 TB",
    // and sda's 976773168 sectors give "500 GB". kDesktopItems puts sda first as HDD1.
    system.write(u"sys/block/nvme0n1/size"_s, u"1953525168\n"_s);
    system.write(u"sys/block/nvme0n1/removable"_s, u"0\n"_s);
    // The trailing space of the model is dropped before the size in "HDD1".
    system.write(u"sys/block/sda/device/model"_s, u"Samsung SSD 860 \n"_s);
    system.write(u"sys/block/sda/size"_s, u"976773168\n"_s);
    system.write(u"sys/block/sda/removable"_s, u"0\n"_s);
    system.write(u"sys/block/sdb/device/model"_s, u"USB Stick\n"_s);
    system.write(u"sys/block/sdb/size"_s, u"30000000\n"_s);
    // sdb is removable and sdc has size 0; neither is listed, and neither are loop0 and zram0,
    // which have no device folder.
    system.write(u"sys/block/sdb/removable"_s, u"1\n"_s);
    system.write(u"sys/block/sdc/device/model"_s, u"Card Reader\n"_s);
    system.write(u"sys/block/sdc/size"_s, u"0\n"_s);
    system.write(u"sys/block/loop0/size"_s, u"2048\n"_s);
    system.write(u"sys/block/zram0/size"_s, u"8388608\n"_s);
    system.write(u"sys/class/net/enp3s0/address"_s, u"04:d9:f5:aa:bb:cc\n"_s);
    system.makeFolder(u"sys/class/net/enp3s0/device"_s);
    system.write(u"sys/class/net/wlp4s0/address"_s, u"a0:88:b4:01:02:03\n"_s);
    system.makeFolder(u"sys/class/net/wlp4s0/device"_s);
    // lo and docker0 have no device folder, and kDesktopItems lists neither.
    system.write(u"sys/class/net/lo/address"_s, u"00:00:00:00:00:00\n"_s);
    system.write(u"sys/class/net/docker0/address"_s, u"02:42:ac:11:00:01\n"_s);
}

// The items in the order hardwareList gives them, each as name=value.
const QStringList kDesktopItems{
    u"Board=ASUSTeK COMPUTER INC. PRIME B450M-A"_s,
    u"Product=System manufacturer System Product Name"_s,
    u"CPU=AMD Ryzen 5 3600 6-Core Processor, 2 logical CPUs"_s,
    u"RAM=16 GB"_s,
    u"HDD1=Samsung SSD 860 500 GB"_s,
    u"HDD2=WDC WDS100T2B0C 1 TB"_s,
    u"NIC enp3s0=04:d9:f5:aa:bb:cc"_s,
    u"NIC wlp4s0=a0:88:b4:01:02:03"_s,
};

QStringList without(QStringList items, const QString& prefix) {
    items.removeIf([&prefix](const QString& item) { return item.startsWith(prefix); });
    return items;
}

// Replaces every entry that has the prefix; in kDesktopItems each prefix here occurs once.
QStringList replaced(QStringList items, const QString& prefix, const QString& item) {
    for (QString& entry : items) {
        if (entry.startsWith(prefix)) {
            entry = item;
        }
    }
    return items;
}

}  // namespace

class TestSystemReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemName_data();
    void systemName();
    void longSystemNameGivesWay();
    void diskFields_data();
    void diskFields();
    void hardwareList_data();
    void hardwareList();
    void longHardwareListEndsWithWholeItems();
    void tasksList_data();
    void tasksList();
    void longTasksListFitsTheServer_data();
    void longTasksListFitsTheServer();
};

void TestSystemReport::systemName_data() {
    QTest::addColumn<QString>("osRelease");  // a null text: no file at all
    QTest::addColumn<QString>("clientVersion");
    QTest::addColumn<QString>("systemField");
    QTest::addColumn<QString>("versionField");

    QTest::newRow("pretty name, slash replaced")
        << u"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
           u"VERSION=\"12 (bookworm)\"\n"_s
        << u"1.0.0"_s << u"Debian GNU-Linux 12 (bookworm)"_s << u"1.0.0"_s;
    QTest::newRow("name and version")
        << u"# made for the club\nNAME=Fedora Linux\nVERSION=\"39 (Workstation Edition)\"\n"_s
        << u"1.0.0"_s << u"Fedora Linux 39 (Workstation Edition)"_s << u"1.0.0"_s;
    QTest::newRow("empty pretty name, name alone")
        << u"PRETTY_NAME=\"\"\nNAME=Arch\n"_s << u"2.1"_s << u"Arch"_s << u"2.1"_s;
    QTest::newRow("single quotes and escapes") << u"PRETTY_NAME='Club \\\"Desk\\\" OS'\n"_s
                                               << u"2.1"_s << u"Club \"Desk\" OS"_s << u"2.1"_s;
    QTest::newRow("nothing known") << u"ID=debian\n"_s << u"2.1"_s << u"Linux"_s << u"2.1"_s;
    QTest::newRow("no file") << QString() << u"2.1"_s << u"Linux"_s << u"2.1"_s;
    QTest::newRow("slash in the client's version")
        << u"PRETTY_NAME=Debian\n"_s << u"3.0/beta"_s << u"Debian"_s << u"3.0-beta"_s;
}

void TestSystemReport::systemName() {
    QFETCH(QString, osRelease);
    QFETCH(QString, clientVersion);
    QFETCH(QString, systemField);
    QFETCH(QString, versionField);
    FakeSystem system;
    // A null text writes no os-release, and the report then falls back to "Linux".
    if (!osRelease.isNull()) {
        system.write(u"os-release"_s, osRelease);
    }
    const QString value =
        SystemReport(system.roots()).extendedInfo(clientVersion, {u"/"_s, u"/"_s});
    const QStringList fields = serverFields(serverReads(u"RetGetextendedinfo"_s, value));
    // System name, client version and one free-space field for each of the two paths.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields[0], systemField);
    QCOMPARE(fields[1], versionField);
}

void TestSystemReport::longSystemNameGivesWay() {
    FakeSystem system;
    // A 2000-character name: read equal to value shows the value fits, and the version and the
    // last free-space field survive while the name is cut.
    system.write(u"os-release"_s, u"PRETTY_NAME=\""_s + QString(2000, u'x') + u"\"\n"_s);
    const QString value = SystemReport(system.roots()).extendedInfo(u"1.0"_s, {u"/"_s, u"/"_s});
    const QString read = serverReads(u"RetGetextendedinfo"_s, value);
    QCOMPARE(read, value);
    const QStringList fields = serverFields(read);
    QCOMPARE(fields.size(), 4);
    QVERIFY(fields[0].startsWith(u"xxxx"_s));
    QCOMPARE(fields[1], u"1.0"_s);
    QVERIFY(fields[3].endsWith(u" free"_s));
}

void TestSystemReport::diskFields_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("first");  // a pattern
    QTest::addColumn<QString>("second");

    // One optional decimal place and a unit, as in "12.3 GB free"; "?" stands for a path that does
    // not exist or for a second path that was not given.
    const QString freeSpace = uR"(^\d+(\.\d)? (bytes|kB|MB|GB|TB|PB) free$)"_s;
    const QString unknown = uR"(^\?$)"_s;
    QTest::newRow("root and temp")
        << QStringList{u"/"_s, QDir::tempPath()} << freeSpace << freeSpace;
    QTest::newRow("missing path") << QStringList{u"/no/such/place"_s, u"/"_s} << unknown
                                  << freeSpace;
    QTest::newRow("one path only") << QStringList{u"/"_s} << freeSpace << unknown;
    QTest::newRow("no paths") << QStringList{} << unknown << unknown;
}

void TestSystemReport::diskFields() {
    QFETCH(QStringList, paths);
    QFETCH(QString, first);
    QFETCH(QString, second);
    FakeSystem system;
    const QStringList fields =
        serverFields(SystemReport(system.roots()).extendedInfo(u"1.0"_s, paths));
    QCOMPARE(fields.size(), 4);
    QVERIFY2(QRegularExpression(first).match(fields[2]).hasMatch(), qPrintable(fields[2]));
    QVERIFY2(QRegularExpression(second).match(fields[3]).hasMatch(), qPrintable(fields[3]));
}

void TestSystemReport::hardwareList_data() {
    QTest::addColumn<QStringList>("removed");  // paths taken away from the desktop
    QTest::addColumn<QStringList>("changed");  // path, text, path, text, ...
    QTest::addColumn<QStringList>("items");

    QTest::newRow("desktop") << QStringList{} << QStringList{} << kDesktopItems;
    QTest::newRow("no DMI data") << QStringList{u"sys/class/dmi"_s} << QStringList{}
                                 << without(without(kDesktopItems, u"Board="_s), u"Product="_s);
    QTest::newRow("board without its vendor")
        << QStringList{u"sys/class/dmi/id/board_vendor"_s} << QStringList{}
        << replaced(kDesktopItems, u"Board="_s, u"Board=PRIME B450M-A"_s);
    // Surrounding spaces are trimmed, the tab and spaces inside collapse to one, ';' becomes ','
    // and '=' becomes '-', so the value cannot break the server's item list.
    QTest::newRow("separators in values")
        << QStringList{}
        << QStringList{u"sys/class/dmi/id/board_name"_s, u"  B450;M=A \t rev 1\n"_s}
        << replaced(kDesktopItems, u"Board="_s, u"Board=ASUSTeK COMPUTER INC. B450,M-A rev 1"_s);
    // Four processor entries and no model name leave only "4 logical CPUs".
    QTest::newRow("processor without a model name")
        << QStringList{}
        << QStringList{u"proc/cpuinfo"_s,
                       u"processor\t: 0\nBogoMIPS\t: 50.00\n\nprocessor\t: "
                       u"1\n\nprocessor\t: 2\n\nprocessor\t: 3\n"_s}
        << replaced(kDesktopItems, u"CPU="_s, u"CPU=4 logical CPUs"_s);
    // 503780 kB is shown as "RAM=491 MB".
    QTest::newRow("little memory")
        << QStringList{} << QStringList{u"proc/meminfo"_s, u"MemTotal:         503780 kB\n"_s}
        << replaced(kDesktopItems, u"RAM="_s, u"RAM=491 MB"_s);
    QTest::newRow("disk without a model")
        << QStringList{u"sys/block/sda/device/model"_s} << QStringList{}
        << kDesktopItems.mid(0, 4) + QStringList{u"HDD1=500 GB"_s, u"HDD2=WDC WDS100T2B0C 1 TB"_s} +
               kDesktopItems.mid(6);
    QTest::newRow("nothing readable")
        << QStringList{u"sys"_s, u"proc"_s} << QStringList{} << QStringList{};
}

void TestSystemReport::hardwareList() {
    QFETCH(QStringList, removed);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, items);
    FakeSystem system;
    buildDesktop(system);
    for (const QString& path : removed) {
        system.remove(path);
    }
    // Takes path and text in pairs; an odd trailing element is ignored.
    for (qsizetype i = 0; i + 1 < changed.size(); i += 2) {
        system.write(changed[i], changed[i + 1]);
    }
    const QString list = SystemReport(system.roots()).hardwareList();
    // Each item ends with ';', the last one included.
    QCOMPARE(list, items.isEmpty() ? QString() : items.join(u';') + u';');

    QStringList parsed;
    for (const zk::THardware& item :
         zk::parseHardwareReport(serverReads(u"RetGetHardware"_s, list))) {
        parsed << item.name + u'=' + item.value;
    }
    QCOMPARE(parsed, items);
}

void TestSystemReport::longHardwareListEndsWithWholeItems() {
    FakeSystem system;
    for (int i = 0; i < 60; ++i) {
        // Zero-padded numbers give every item the same length and make the names sort in number
        // order.
        const QString card = u"sys/class/net/eth%1"_s.arg(i, 2, 10, QChar(u'0'));
        system.write(card + u"/address"_s, u"02:00:00:00:00:%1\n"_s.arg(i, 2, 10, QChar(u'0')));
        system.makeFolder(card + u"/device"_s);
    }
    const QString list = SystemReport(system.roots()).hardwareList();
    // Equality shows the list was cut to fit before it was sent, so the server receives it whole.
    QCOMPARE(serverReads(u"RetGetHardware"_s, list), list);

    // Each item is "NIC ethNN=02:00:00:00:00:NN;", 28 characters; 35 of them fit into the 985
    // characters the server leaves after "RetGetHardware=", the 36th would not.
    const QVector<zk::THardware> parsed = zk::parseHardwareReport(list);
    QCOMPARE(parsed.size(), 35);
    QVERIFY(list.endsWith(u';'));
    for (int i = 0; i < parsed.size(); ++i) {
        // The kept cards are eth00 to eth34, in order, each complete.
        QCOMPARE(parsed[i].name, u"NIC eth%1"_s.arg(i, 2, 10, QChar(u'0')));
        QCOMPARE(parsed[i].value, u"02:00:00:00:00:%1"_s.arg(i, 2, 10, QChar(u'0')));
    }
}

void TestSystemReport::tasksList_data() {
    QTest::addColumn<QStringList>("executables");  // one process each; "" for a kernel thread
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("shown");  // what the server's task dialog lists

    // Paths are sent with '\' for '/', and entries are separated by '/'; the two paths come out
    // sorted, and the pid with no exe link is left out.
    QTest::newRow("paths with backslashes, sorted, kernel threads left out")
        << QStringList{u"/usr/lib/games/hl.exe"_s, u""_s, u"/usr/bin/firefox-esr"_s}
        << u"\\usr\\bin\\firefox-esr/\\usr\\lib\\games\\hl.exe"_s
        << QStringList{u"firefox-esr"_s, u"hl.exe"_s};
    QTest::newRow("each program once")
        << QStringList{u"/usr/bin/bash"_s, u"/usr/bin/steam"_s, u"/usr/bin/bash"_s}
        << u"\\usr\\bin\\bash/\\usr\\bin\\steam"_s << QStringList{u"bash"_s, u"steam"_s};
    // The " (deleted)" suffix is dropped, so both processes merge into one entry.
    QTest::newRow("replaced executable")
        << QStringList{u"/usr/bin/steam (deleted)"_s, u"/usr/bin/steam"_s} << u"\\usr\\bin\\steam"_s
        << QStringList{u"steam"_s};
}

void TestSystemReport::tasksList() {
    QFETCH(QStringList, executables);
    QFETCH(QString, list);
    QFETCH(QStringList, shown);
    FakeSystem system;
    for (qsizetype i = 0; i < executables.size(); ++i) {
        system.addProcess(100 + i, executables[i]);
    }
    QCOMPARE(SystemReport(system.roots()).tasksList(), list);
    // The server's dialog lists the last part of each path.
    QCOMPARE(zk::TaskKilling::taskNames(serverReads(u"RetTasksList"_s, list)), shown);
}

void TestSystemReport::longTasksListFitsTheServer_data() {
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("fullPaths");
    QTest::addColumn<int>("entries");

    // An entry is "\" and the name; with the path "\opt\club\games\" it is 15 characters longer.
    // The server leaves 987 characters after "RetTasksList=".
    QTest::newRow("full paths fit") << 20 << 30 << true << 20;  // 20 * 46 - 1 = 919
    // 40 full paths would take 40 × 28 - 1 = 1119 characters, more than 987, so plain names are
    // sent instead.
    QTest::newRow("names instead") << 40 << 12 << false << 40;  // 40 * 13 - 1 = 519
    // Even names alone would take 100 × 21 - 1 = 2099 characters; 48 entries would take 1007, so
    // only the first 47 whole entries are kept.
    QTest::newRow("names cut") << 100 << 20 << false << 47;     // 47 * 21 - 1 = 986
}

void TestSystemReport::longTasksListFitsTheServer() {
    QFETCH(int, processes);
    QFETCH(int, nameLength);
    QFETCH(bool, fullPaths);
    QFETCH(int, entries);
    FakeSystem system;
    QStringList names;
    for (int i = 0; i < processes; ++i) {
        // "game-007-" and padding: as long as asked, sorted as numbered.
        const QString name =
            (u"game-%1-"_s.arg(i, 3, 10, QChar(u'0'))).leftJustified(nameLength - 1, u'x');
        names << name;
        system.addProcess(1000 + i, u"/opt/club/games/"_s + name);
    }
    const QString list = SystemReport(system.roots()).tasksList();
    QCOMPARE(serverReads(u"RetTasksList"_s, list), list);
    // The kept entries are the first ones in sorted order, each one whole.
    QCOMPARE(zk::TaskKilling::taskNames(list), names.mid(0, entries));
    // Whether the entries carry the folder shows which form was chosen.
    QCOMPARE(list.startsWith(u"\\opt\\club\\games\\"_s), fullPaths);
}

QTEST_GUILESS_MAIN(TestSystemReport)
#include "tst_systemreport.moc"
