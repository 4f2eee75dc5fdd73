/*
 * Reads the hardware inventory from a proc tree and a sys tree, both taken from SystemRoots so
 * that another tree can stand in for the real one. scanHardware runs one add step per kind of
 * hardware, and each step appends name and value pairs to the one shared list. A step that finds
 * nothing readable appends nothing. Small helpers read whole files, or pass them through
 * singleLine, and list folder entries sorted so that the output does not depend on the order in
 * which the directory is read.
 */
#include "system/HardwareScan.h"

#include "system/WireText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace zk::cl {
namespace {

// The size file of a block device counts 512-byte units whatever the disk's own sector size.
constexpr qint64 kSectorBytes = 512;
// MemTotal is given in KiB, so dividing by this gives GiB: 16318412 / 1048576 is about 15.56.
constexpr double kKibPerGib = 1024.0 * 1024.0;

// A missing or unopenable file gives an empty string, which every caller treats as not known.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString readLine(const QString& path) {
    return singleLine(readText(path));
}

// Two words of a description, either of which may be missing.
QString joined(const QString& first, const QString& second) {
    return singleLine(first + u' ' + second);
}

// A physical device has a "device" link to its bus; virtual ones (loop, ram, zram, dm-, md,
// bridges, tunnels, the loopback) have none.
bool isPhysical(const QString& classEntry) {
    return QFileInfo::exists(classEntry + QStringLiteral("/device"));
}

QStringList entriesOf(const QString& folder) {
    // A missing folder gives an empty list, so the step that uses it adds nothing.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Vendor and name of the board become "Board", and vendor and product of the system become
// "Product"; each is added only when some part of it was read.
void addBoard(const QString& dmi, QList<HardwareItem>& items) {
    const QString board = joined(readLine(dmi + QStringLiteral("/board_vendor")),
                                 readLine(dmi + QStringLiteral("/board_name")));
    if (!board.isEmpty()) {
        items.push_back({QStringLiteral("Board"), board});
    }
    const QString product = joined(readLine(dmi + QStringLiteral("/sys_vendor")),
                                   readLine(dmi + QStringLiteral("/product_name")));
    if (!product.isEmpty()) {
        items.push_back({QStringLiteral("Product"), product});
    }
}

void addCpu(const QString& cpuinfo, QList<HardwareItem>& items) {
    QString model;
    int logical = 0;
    // Each "processor" line opens one logical CPU's block, so counting these lines counts logical
    // CPUs; only the first "model name" found is kept.
    for (const QString& line : readText(cpuinfo).split(u'\n')) {
        // The key is the text before the first colon, trimmed because cpuinfo pads keys with tabs.
        const QString key = line.section(u':', 0, 0).trimmed();
        if (key == QLatin1String("processor")) {
            ++logical;
        } else if (key == QLatin1String("model name") && model.isEmpty()) {
            // Everything after the first colon is taken, so a colon inside the model name stays in
            // it.
            model = singleLine(line.section(u':', 1));
        }
    }
    // When no processor line was found, for instance because the file could not be read, there is
    // no CPU item rather than one reading "0 logical CPUs".
    if (logical == 0) {
        return;
    }
    const QString count =
        QString::number(logical) +
        (logical == 1 ? QStringLiteral(" logical CPU") : QStringLiteral(" logical CPUs"));
    items.push_back({QStringLiteral("CPU"),
                     model.isEmpty() ? count : QString(model + QStringLiteral(", ") + count)});
}

void addMemory(const QString& meminfo, QList<HardwareItem>& items) {
    for (const QString& line : readText(meminfo).split(u'\n')) {
        if (!line.startsWith(QLatin1String("MemTotal:"))) {
            continue;
        }
        bool ok = false;
        // A line such as "MemTotal:       16318412 kB" yields 16318412: the text after the colon
        // is trimmed and then cut at its first space.
        const qint64 kib = line.section(u':', 1).trimmed().section(u' ', 0, 0).toLongLong(&ok);
        if (!ok || kib <= 0) {
            return;
        }
        const qint64 gib = std::llround(double(kib) / kKibPerGib);
        // 16318412 KiB rounds to 16 GB. llround takes 0.5 up to 1, so MB shows only below 524288
        // KiB; for example, 460000 KiB gives 449 MB by integer division.
        const QString amount = gib >= 1 ? QString::number(gib) + QStringLiteral(" GB")
                                        : QString::number(kib / 1024) + QStringLiteral(" MB");
        items.push_back({QStringLiteral("RAM"), amount});
        return;
    }
}

void addDisks(const QString& blockFolder, QList<HardwareItem>& items) {
    QStringList disks;
    for (const QString& name : entriesOf(blockFolder)) {
        const QString disk = blockFolder + u'/' + name;
        const qint64 sectors = readLine(disk + QStringLiteral("/size")).toLongLong();
        // Devices are skipped when they have no bus link, report zero size (for example an empty
        // card reader), or are flagged removable.
        if (!isPhysical(disk) || sectors <= 0 ||
            readLine(disk + QStringLiteral("/removable")) == QLatin1String("1")) {
            continue;
        }
        // The size is given in SI units with no decimals: 1953525168 sectors of 512 bytes make
        // 1000204886016 bytes, which reads "1 TB".
        const QString size =
            QLocale::c().formattedDataSize(sectors * kSectorBytes, 0, QLocale::DataSizeSIFormat);
        disks << joined(readLine(disk + QStringLiteral("/device/model")), size);
    }
    // Two identical disks give equal descriptions, and both are kept, as HDD1 and HDD2.
    disks.sort();
    for (qsizetype i = 0; i < disks.size(); ++i) {
        items.push_back({QStringLiteral("HDD") + QString::number(i + 1), disks[i]});
    }
}

void addNetworkCards(const QString& netFolder, QList<HardwareItem>& items) {
    for (const QString& name : entriesOf(netFolder)) {
        const QString card = netFolder + u'/' + name;
        // Interfaces are visited in sorted name order, and each becomes "NIC <name>" with its
        // address; the loopback has an address but no device link, so it is left out.
        const QString address = readLine(card + QStringLiteral("/address"));
        if (isPhysical(card) && !address.isEmpty()) {
            items.push_back({QStringLiteral("NIC ") + name, address});
        }
    }
}

}  // namespace

// The order of these calls is the order of the items in the report.
QList<HardwareItem> scanHardware(const SystemRoots& roots) {
    QList<HardwareItem> items;
    addBoard(roots.sys + QStringLiteral("/class/dmi/id"), items);
    addCpu(roots.proc + QStringLiteral("/cpuinfo"), items);
    addMemory(roots.proc + QStringLiteral("/meminfo"), items);
    addDisks(roots.sys + QStringLiteral("/block"), items);
    addNetworkCards(roots.sys + QStringLiteral("/class/net"), items);
    return items;
}

}  // namespace zk::cl
