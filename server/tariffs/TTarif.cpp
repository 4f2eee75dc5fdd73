/*
 * Parses a variant's stored condition and derives the days its window ends on.
 */
#include "tariffs/TTarif.h"

namespace zk {

void TTarifVariants::setCondition(const QString& stored) {
    hasCondition = !stored.isEmpty();
    const qsizetype slash = stored.indexOf(u'/');
    conditionOperator = slash < 0 ? stored : stored.left(slash);
    bool ok = false;
    // Example: ">=/60" gives ">=" and 60. Plain "=" has no slash, so ok stays false and minutes
    // fall back to 60.
    const int minutes = slash < 0 ? 0 : stored.mid(slash + 1).trimmed().toInt(&ok);
    conditionMinutes = ok ? minutes : 60;
}

void TTarifVariants::deriveEndDays() {
    // Example: days "157" crossing midnight give "261"; 7 wraps to 1, and anything that is not a
    // digit is dropped.
    const bool crossesMidnight = stop < start || (start == 0 && stop == 0);
    endDays.clear();
    for (QChar d : daysOfWeek) {
        if (!crossesMidnight) {
            endDays += d;
        } else if (d >= u'1' && d <= u'7') {
            endDays += d == u'7' ? QChar(u'1') : QChar(char16_t(d.unicode() + 1));
        }
    }
}

}  // namespace zk
