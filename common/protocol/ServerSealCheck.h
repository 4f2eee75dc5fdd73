#pragma once

#include "protocol/LinkSeal.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

namespace zk {

// What a club computer or the gateway that holds the club key takes from the server: datagrams
// sealed with the key of the server's current start, each with a counter above the last one
// taken. A later start (a restarted server) is taken with its first valid seal; an earlier one,
// replayed, never. The answers to the server are sealed under its current start.
class ServerSealCheck {
public:
    enum class Verdict { Taken, Unsealed, Forged, Replayed, EarlierStart };

    struct Result {
        Verdict verdict = Verdict::Unsealed;
        QByteArray text;  // the datagram without its seal, when taken
    };

    explicit ServerSealCheck(const LinkKey& clubKey) : clubKey_(clubKey) {}

    // `own` is the address the datagram was sent to: this computer's, as the server names it (an
    // IPv4-mapped address counts as the plain IPv4 one).
    Result take(const QByteArray& datagram, const QHostAddress& own);
    // Whether answers can be sealed: a datagram was taken since this program started, so the
    // server's start and this computer's address are known.
    bool canAnswer() const { return !own_.isEmpty(); }
    // The last datagram taken, to be kept across a restart of this program.
    SealStamp last() const { return {start_, counter_}; }
    // Takes up after a restart where `last` left off: that start's datagrams up to its counter,
    // and every earlier start's, are refused as replays. The answers wait for the next datagram.
    void resumeAfter(SealStamp last);
    // The answer sealed under the server's current start, from the address the server last
    // reached; nothing before canAnswer(). Its counter is the last server counter
    // taken times 65536 plus the answers since, so it keeps growing when this program restarts.
    std::optional<QByteArray> sealAnswer(const QByteArray& datagram);

    static QString verdictText(Verdict verdict);

private:
    static constexpr quint64 kAnswersPerDatagram = 65536;

    LinkKey clubKey_;
    LinkKey startKey_;
    quint64 start_ = 0;
    quint64 counter_ = 0;
    quint64 answers_ = 0;
    QString own_;
};

}  // namespace zk
