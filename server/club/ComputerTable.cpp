/*
 * Holds the club's computers as read from the database, together with their link state.
 * LoadComputers reads the list again and carries over, by id, what the desk learned of each
 * computer. accountLink and pingAnswered count missed answers and queue ids in lostIds_ and
 * silentIds_; postLinkMarks sends both queues in one call on the gateway's worker and empties
 * them. readLinkedState asks the database which computers are unlinked and sets linked for every
 * computer from the answer.
 */
#include "club/ComputerTable.h"

#include "core/TConsole.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"

#include <algorithm>
#include <map>
#include <utility>

namespace zk {

QString ComputerDisplayName(const TComputer& computer) {
    // Number 7 with vip set gives "7 VIP".
    return QString::number(computer.number) + (computer.vip ? QStringLiteral(" VIP") : QString());
}

TComputer computerOfRow(const ResultSet& rows, int r) {
    TComputer c;
    c.id = int(rows.integer(r, QStringLiteral("id")));
    c.number = int(rows.integer(r, QStringLiteral("number")));
    c.ip = rows.text(r, QStringLiteral("ipaddress"));
    // Only the stored value 1 counts as true.
    c.vip = rows.integer(r, QStringLiteral("vip")) == 1;
    c.signedLink = rows.integer(r, QStringLiteral("signed")) == 1;
    return c;
}

namespace {

// What the desk learnt of a computer while it ran, which the list in the database does not hold.
void takeWhatTheDeskKnows(TComputer& to, TComputer&& from) {
    to.linked = from.linked;
    to.missedAnswers = from.missedAnswers;
    to.busy = from.busy;
    to.wasBusy = from.wasBusy;
    to.infoLines = std::move(from.infoLines);
    to.session = std::move(from.session);
    to.sessionEnd = from.sessionEnd;
    to.killPending = from.killPending;
    to.extendedInfo = std::move(from.extendedInfo);
    to.auth = std::move(from.auth);
}

}  // namespace

void ComputerTable::LoadComputers(Gateway& gateway, TConsole& console) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("ComputersSelect")));
    // The limit is at least 1, even when the stored maximum is 0 or negative.
    const int limit = std::max(1, Store(gateway).read(store::kMaxComputers));
    // Read anew while the desk runs, a computer keeps what the desk knows of it: whether it
    // answers, its session and its logon screen.
    std::map<int, TComputer> known;
    // Old entries move into a map by id; on a duplicate id emplace keeps the first. Computers no
    // longer in the result lose their carried state.
    for (TComputer& c : computers_) {
        known.emplace(c.id, std::move(c));
    }
    computers_.clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        // With a limit of 50 and 53 rows, loading stops at row 50 and reports 3 more.
        if (count() == limit) {
            console.Add(kIconError, kPriorityAction,
                        QStringLiteral(
                            "ComputersLoad: the table holds %1 computers; %2 more were not loaded")
                            .arg(limit)
                            .arg(rows.rowCount() - r));
            break;
        }
        TComputer c = computerOfRow(rows, r);
        if (const auto kept = known.find(c.id); kept != known.end()) {
            takeWhatTheDeskKnows(c, std::move(kept->second));
        } else {
            // Only a computer new to the desk gets the translated guest name; a known one keeps
            // its logon state.
            c.auth.name = Translate(QStringLiteral("Guest"));
        }
        computers_.push_back(std::move(c));
    }
    console.Add(kIconLoad, kPriorityInfo,
                Translate(QStringLiteral("dsLoadComputersOk")) + QStringLiteral(" [") +
                    QString::number(count()) + u']');
}

int ComputerTable::indexOfId(int id) const {
    // A linear search; -1 when no computer has the id.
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

bool ComputerTable::accountLink(int index) {
    TComputer& c = computers_[index];
    // The first three misses are only counted. From the fourth on, the computer is queued: in
    // lostIds_ once, on the miss that takes it from linked, and in silentIds_ on every later miss,
    // since missedAnswers keeps growing.
    if (++c.missedAnswers <= 3) {
        return false;
    }
    const bool lost = c.linked;
    (lost ? lostIds_ : silentIds_).append(c.id);
    c.linked = false;
    return lost;
}

void ComputerTable::postLinkMarks(Gateway& gateway, TDateTime now, const DbWorker::Failed& failed) {
    // With both queues empty, no call is posted.
    if (lostIds_.isEmpty() && silentIds_.isEmpty()) {
        return;
    }
    // On the worker, in the order posted: the window's thread never waits for the network, and
    // an answer's mark never overtakes the tick's that it ends.
    gateway.worker().post(
        ProcCall(QStringLiteral("UnControlCompMarks"))
            .integerList(QStringLiteral("lost"), std::exchange(lostIds_, {}))
            .integerList(QStringLiteral("silent"), std::exchange(silentIds_, {}))
            .dateTime(QStringLiteral("now"), now),
        [](const ResultSet&) {}, failed);
}

void ComputerTable::pingAnswered(int index, Gateway& gateway, TDateTime now,
                                 const DbWorker::Failed& failed) {
    TComputer& c = computers_[index];
    c.missedAnswers = 0;
    // A computer answering while unlinked is queued in silentIds_, and all queued marks are posted
    // at once, including any left by accountLink.
    if (!c.linked) {
        silentIds_.append(c.id);
        postLinkMarks(gateway, now, failed);
    }
    c.linked = true;
}

void ComputerTable::readLinkedState(Gateway& gateway, TDateTime now,
                                    const DbWorker::Failed& failed) {
    // The answer arrives later on the worker's callback. Until then linked keeps its old values,
    // and missedAnswers is left as it is.
    gateway.worker().post(
        ProcCall(QStringLiteral("SessionsReadUncontrolState")).dateTime(QStringLiteral("now"), now),
        [this](const ResultSet& rows) {
            // Every computer is first marked linked; only those the answer lists are then
            // unmarked, and listed ids not in the table are ignored.
            for (TComputer& c : computers_) {
                c.linked = true;
            }
            for (int r = 0; r < rows.rowCount(); ++r) {
                const int i = indexOfId(int(rows.integer(r, QStringLiteral("idComputers"))));
                if (i >= 0) {
                    computers_[i].linked = false;
                }
            }
        },
        failed);
}

}  // namespace zk
