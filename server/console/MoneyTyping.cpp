/*
 * Cleans a line edit's text on each textEdited signal, which Qt emits for typing but not for
 * setText, so writing the cleaned text back does not start another round.
 */
#include "console/MoneyTyping.h"

#include <QLineEdit>

namespace zk {

MoneyTyping::MoneyTyping(QLineEdit* edit, std::function<void()> edited)
    : QObject(edit), edit_(edit), edited_(std::move(edited)) {
    connect(edit_, &QLineEdit::textEdited, this, &MoneyTyping::clean);
}

void MoneyTyping::reset() {
    // Forgets the last accepted text, so a refused second "." after a reset empties the field.
    accepted_ = {};
}

void MoneyTyping::clean() {
    accepted_ = cleanTypedMoney({edit_->text(), edit_->cursorPosition()}, accepted_);
    edit_->setText(accepted_.text);
    edit_->setCursorPosition(accepted_.caret);
    if (edited_) {
        edited_();
    }
}

}  // namespace zk
