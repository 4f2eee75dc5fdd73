#include "club/ComputerTable.h"

#include "core/TConsole.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

namespace zk {

QString ComputerDisplayName(const TComputer& computer) {
    return QString::number(computer.number) + (computer.vip ? QStringLiteral(" VIP") : QString());
}

TComputer computerOfRow(const ResultSet& rows, int r) {
    TComputer c;
    c.id = int(rows.integer(r, QStringLiteral("id")));
    c.number = int(rows.integer(r, QStringLiteral("number")));
    c.ip = rows.text(r, QStringLiteral("ipaddress"));
    c.vip = rows.integer(r, QStringLiteral("vip")) == 1;
    c.signedLink = rows.integer(r, QStringLiteral("signed")) == 1;
    return c;
}

void ComputerTable::LoadComputers(Gateway& gateway, TConsole& console) {
    computers_.clear();
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("ComputersSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (count() == kMaxComputers) {
            console.Add(kIconError, kPriorityAction,
                        QStringLiteral(
                            "ComputersLoad: the table holds %1 computers; %2 more were not loaded")
                            .arg(kMaxComputers)
                            .arg(rows.rowCount() - r));
            break;
        }
        TComputer c = computerOfRow(rows, r);
        c.auth.name = Translate(QStringLiteral("Guest"));
        computers_.push_back(std::move(c));
    }
    console.Add(kIconLoad, kPriorityInfo,
                Translate(QStringLiteral("dsLoadComputersOk")) + QStringLiteral(" [") +
                    QString::number(count()) + u']');
}

int ComputerTable::indexOfId(int id) const {
    for (int i = 0; i < count(); ++i) {
        if (computers_[i].id == id) {
            return i;
        }
    }
    return -1;
}

int ComputerTable::indexOfIp(const QString& address) const {
    for (int i = 0; i < count(); ++i) {
        if (computers_[i].ip == address) {
            return i;
        }
    }
    return -1;
}

bool ComputerTable::accountLink(int index, Gateway& gateway, TDateTime now) {
    TComputer& c = computers_[index];
    if (++c.missedAnswers <= 3) {
        return false;
    }
    const bool lost = c.linked;
    gateway.ExecProc(ProcCall(QLatin1String(lost ? "UnControlCompStart" : "UnControlCompTimer"))
                         .integer(QStringLiteral("idComp"), c.id)
                         .dateTime(QStringLiteral("now"), now));
    c.linked = false;
    return lost;
}

void ComputerTable::pingAnswered(int index, Gateway& gateway, TDateTime now) {
    TComputer& c = computers_[index];
    c.missedAnswers = 0;
    if (!c.linked) {
        gateway.ExecProc(ProcCall(QStringLiteral("UnControlCompTimer"))
                             .integer(QStringLiteral("idComp"), c.id)
                             .dateTime(QStringLiteral("now"), now));
    }
    c.linked = true;
}

void ComputerTable::readLinkedState(Gateway& gateway, TDateTime now) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("SessionsReadUncontrolState"))
                                                 .dateTime(QStringLiteral("now"), now));
    for (TComputer& c : computers_) {
        c.linked = true;
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int i = indexOfId(int(rows.integer(r, QStringLiteral("idComputers"))));
        if (i >= 0) {
            computers_[i].linked = false;
        }
    }
}

}  // namespace zk
