#pragma once

#include "club/TComputer.h"
#include "gateway/DbWorker.h"

#include <deque>

namespace zk {

class Gateway;
class TConsole;
class ResultSet;

// A computer as ComputersSelect gives it: id, number, address, VIP and signed-link flags.
TComputer computerOfRow(const ResultSet& rows, int row);

// The club's computers in database order, loaded after every logon.
class ComputerTable {
public:
    // Computers past the club's limit (the store key MaxComputers) are not loaded; the refusal
    // is reported as an event.
    void LoadComputers(Gateway& gateway, TConsole& console);
    void FreeComputers() {
        computers_.clear();
        lostIds_.clear();
        silentIds_.clear();
    }

    int count() const { return int(computers_.size()); }
    TComputer& at(int index) { return computers_[index]; }
    const TComputer& at(int index) const { return computers_[index]; }
    int indexOfId(int id) const;                  // -1 when unknown
    int indexOfIp(const QString& address) const;  // first match, exact; -1 when unknown

    // One tick of link accounting for one computer; true when it stopped answering now. A
    // computer silent for more than three ticks is marked by the next postLinkMarks.
    bool accountLink(int index);
    // The marks of the silent computers accounted since the last post, in one call on the
    // database's worker.
    void postLinkMarks(Gateway& gateway, TDateTime now, const DbWorker::Failed& failed);
    // A computer answered a ping: a silent one's uncontrolled time ends now.
    void pingAnswered(int index, Gateway& gateway, TDateTime now, const DbWorker::Failed& failed);
    // A manager's server takes the link state from the database instead, on the worker: the
    // tick's reload, posted after it, draws what it read.
    void readLinkedState(Gateway& gateway, TDateTime now, const DbWorker::Failed& failed);

    // For tests and tools that build a club without a database.
    void add(TComputer computer) { computers_.push_back(std::move(computer)); }

private:
    // A deque keeps every record where it is while the table grows.
    std::deque<TComputer> computers_;
    QList<int> lostIds_;
    QList<int> silentIds_;
};

}  // namespace zk
