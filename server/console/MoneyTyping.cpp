#include "MoneyTyping.h"

#include <QLineEdit>

namespace zk {

MoneyTyping::MoneyTyping(QLineEdit* edit, std::function<void()> edited)
    : QObject(edit), edit_(edit), edited_(std::move(edited)) {
    connect(edit_, &QLineEdit::textEdited, this, &MoneyTyping::clean);
}

void MoneyTyping::reset() {
    accepted_.clear();
    acceptedCaret_ = 0;
}

void MoneyTyping::clean() {
    QString text = edit_->text();
    int caret = edit_->cursorPosition();
    text.replace(u',', u'.');
    for (QChar c : std::as_const(text)) {
        if (!c.isDigit() && c != u'.') {
            text.remove(c);
            caret = std::max(0, caret - 1);
            break;
        }
    }
    if (text.startsWith(u'.')) {
        text.prepend(u'0');
        ++caret;
    }
    if (text.count(u'.') < 2) {
        accepted_ = text;
        acceptedCaret_ = std::min(caret, int(text.size()));
    }
    edit_->setText(accepted_);
    edit_->setCursorPosition(acceptedCaret_);
    if (edited_) {
        edited_();
    }
}

}  // namespace zk
