#include "link/AnswerBook.h"

namespace zk {

void AnswerBook::asked(int computerId, Ask ask, qint64 nowMs) {
    open_.insert(keyOf(computerId, ask), nowMs);
}

bool AnswerBook::take(int computerId, Ask ask, qint64 nowMs) {
    const auto question = open_.constFind(keyOf(computerId, ask));
    if (question == open_.constEnd()) {
        return false;
    }
    const bool inTime = nowMs - *question <= kAnswerWithinMs;
    open_.erase(question);
    return inTime;
}

bool AnswerBook::unasked(int computerId, qint64 nowMs) {
    ++dropped_;
    const auto last = lastNotice_.constFind(computerId);
    if (last != lastNotice_.constEnd() && nowMs - *last < kNoticeEveryMs) {
        return false;
    }
    lastNotice_.insert(computerId, nowMs);
    return true;
}

}  // namespace zk
