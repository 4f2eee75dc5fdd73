/*
 * Keeps the time each question was asked, one entry per computer and kind; asking again restarts
 * the wait.
 */
#include "link/AnswerBook.h"

namespace zk {

void AnswerBook::asked(int computerId, Ask ask, qint64 nowMs) {
    open_.insert(keyOf(computerId, ask), nowMs);
}

bool AnswerBook::take(int computerId, Ask ask, qint64 nowMs) {
    const auto question = open_.constFind(keyOf(computerId, ask));
    // An answer exactly 60000 ms after the question still counts, while one later is dropped. The
    // question is closed either way.
    const bool inTime = question != open_.constEnd() && nowMs - *question <= kAnswerWithinMs;
    if (question != open_.constEnd()) {
        open_.erase(question);
    }
    if (!inTime) {
        ++dropped_;
    }
    return inTime;
}

}  // namespace zk
