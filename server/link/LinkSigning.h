#pragma once

#include "protocol/LinkSeal.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace zk {

// The desk's side of the signed link during one start: the start's number and key, the counter of
// what it seals, and the last answer counter taken from each computer, so that an answer is taken
// once and never after a later one.
class LinkSigning {
public:
    void begin(quint64 start, const LinkKey& startKey);
    void end();
    bool active() const { return start_ != 0; }
    quint64 start() const { return start_; }

    QByteArray seal(const QByteArray& datagram, const QString& peer);
    // The answer's text when it carries a valid seal of this start with a counter above the
    // computer's last; nothing otherwise.
    std::optional<QByteArray> openAnswer(int computerId, const QByteArray& datagram,
                                         const QString& peer);

private:
    quint64 start_ = 0;
    LinkKey key_;
    quint64 counter_ = 0;
    QHash<int, quint64> lastAnswer_;
};

}  // namespace zk
