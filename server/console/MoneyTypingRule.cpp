/*
 * Rewrites typed money text and its caret in one pass.
 */
#include "console/MoneyTypingRule.h"

#include <algorithm>

namespace zk {

TypedMoney cleanTypedMoney(const TypedMoney& typed, const TypedMoney& lastAccepted) {
    QString text = typed.text;
    int caret = typed.caret;
    text.replace(u',', u'.');
    for (QChar c : std::as_const(text)) {
        if (!c.isDigit() && c != u'.') {
            // QString::remove drops every copy of the character, but the caret moves back only
            // once. For example, "1a2a" with the caret at 4 becomes "12" with the caret at 3,
            // which the final clamp cuts to 2.
            text.remove(c);
            caret = std::max(0, caret - 1);
            break;
        }
    }
    if (text.startsWith(u'.')) {
        text.prepend(u'0');
        ++caret;
    }
    if (text.count(u'.') >= 2) {
        return lastAccepted;
    }
    return {text, std::min(caret, int(text.size()))};
}

}  // namespace zk
