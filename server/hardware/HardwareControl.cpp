#include "hardware/HardwareControl.h"

#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/ProcCall.h"
#include "hardware/HardwareList.h"
#include "link/ClientLink.h"

namespace zk {

namespace {

const QString& commentOf(HardwareChange::Kind kind) {
    static const QString replaced = QStringLiteral("REPLACED");
    static const QString removed = QStringLiteral("REMOVED");
    static const QString added = QStringLiteral("ADDED");
    switch (kind) {
        case HardwareChange::Replaced:
            return replaced;
        case HardwareChange::Removed:
            return removed;
        case HardwareChange::Added:
            break;
    }
    return added;
}

QString logMessage(const QString& computer, const HardwareChange& c) {
    const QString head =
        QStringLiteral("Computer ") + computer + u' ' + commentOf(c.kind) + u' ' + c.name;
    if (c.kind == HardwareChange::Replaced) {
        return head + QStringLiteral(" from (") + c.previous + QStringLiteral(") to (") + c.value +
               u')';
    }
    return head + QStringLiteral(" (") +
           (c.kind == HardwareChange::Removed ? c.previous : c.value) + u')';
}

}  // namespace

void HardwareControl::attach(ClientLink& link) {
    QObject::connect(&link, &ClientLink::hardwareReported, &core_,
                     [this](int computerIndex, const QString& report) {
                         core_.guarded([&] { Compare(report, computerIndex); },
                                       ZKServerCore::FailureShown::Event);
                     });
}

void HardwareControl::Compare(const QString& report, int computerIndex) {
    const TComputer& computer = club_.computers().at(computerIndex);
    Gateway& gateway = core_.gateway();
    const ResultSet rows =
        gateway.OpenQuery(ProcCall(QStringLiteral("HardwareSelect"))
                              .integer(QStringLiteral("idComputers"), computer.number));
    QVector<THardware> stored;
    stored.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        stored.push_back(
            {rows.text(row, QStringLiteral("name")), rows.text(row, QStringLiteral("hw_value"))});
    }
    const QString name = ComputerDisplayName(computer);
    for (const HardwareChange& change : compareHardware(stored, parseHardwareReport(report))) {
        const TDateTime now = gateway.ServerNow();
        const auto writeHistory = [&] {
            gateway.ExecProc(ProcCall(QStringLiteral("HardwareInsert"))
                                 .integer(QStringLiteral("idComputers"), computer.id)
                                 .text(QStringLiteral("hardware"), change.name)
                                 .text(QStringLiteral("value"), change.value)
                                 .dateTime(QStringLiteral("moment"), now)
                                 .text(QStringLiteral("comment"), commentOf(change.kind))
                                 .text(QStringLiteral("previous"), change.previous));
        };
        const auto writeLog = [&] {
            gateway.ExecProc(ProcCall(QStringLiteral("LogsInsert"))
                                 .integer(QStringLiteral("prioritet"), 0)
                                 .text(QStringLiteral("message"), logMessage(name, change))
                                 .dateTime(QStringLiteral("moment"), now));
        };
        // A removal is logged before its history row is written, the others after.
        if (change.kind == HardwareChange::Removed) {
            writeLog();
            writeHistory();
        } else {
            writeHistory();
            writeLog();
        }
    }
}

}  // namespace zk
