#include "hardware/HardwareList.h"

namespace zk {

namespace {
constexpr int kMaxReportTail = 5000;
// A real computer reports a few dozen items; a report made up to flood the history stops here.
constexpr int kMaxReportItems = 64;
}  // namespace

QVector<THardware> parseHardwareReport(const QString& report) {
    QVector<THardware> items;
    items.reserve(int(report.count(u';')));
    QString rest = report;
    for (qsizetype end = rest.indexOf(u';'); end >= 0 && items.size() < kMaxReportItems;
         end = rest.indexOf(u';')) {
        const QString item = rest.left(end);
        rest = rest.mid(end + 1, kMaxReportTail);
        if (item.isEmpty()) {
            continue;
        }
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0) {
            items.push_back({QString(), item});
        } else {
            items.push_back({item.left(equals), item.mid(equals + 1, kMaxReportTail)});
        }
    }
    return items;
}

}  // namespace zk
