#pragma once

#include <QHash>

namespace zk {

// What the desk has asked of each club computer. A club computer runs whatever its customer
// brings, and anything it sends reaches the desk: an answer that no question of the desk is
// waiting for is dropped and counted, never acted on. Times are milliseconds of the desk's clock.
class AnswerBook {
public:
    enum class Ask { Hardware, Tasks };
    // How long an answer may take; one answer closes the question.
    static constexpr qint64 kAnswerWithinMs = 60000;

    void asked(int computerId, Ask ask, qint64 nowMs);
    // True when a question of this kind is open and not too old; closes it. Otherwise the
    // answer is counted as dropped.
    bool take(int computerId, Ask ask, qint64 nowMs);
    qint64 dropped() const { return dropped_; }

private:
    static qint64 keyOf(int computerId, Ask ask) { return qint64(computerId) * 2 + int(ask); }

    QHash<qint64, qint64> open_;
    qint64 dropped_ = 0;
};

}  // namespace zk
