#pragma once

#include <QString>
#include <QUrl>

namespace zk {

// What the core asks of the person at the desk. The window answers with real dialogs; tests
// answer with preset replies, so nothing ever blocks on a box nobody can see.
class Messenger {
public:
    virtual ~Messenger() = default;

    // The program's own message box. Returns whether the do-not-show-again box was ticked
    // (always false when it was not offered).
    virtual bool showNotice(const QString& text, bool offerDontShowAgain, bool centreOnScreen) = 0;
    // A plain error box with the given caption.
    virtual void showError(const QString& caption, const QString& text) = 0;
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
    virtual void openUrl(const QUrl& url) = 0;
};

}  // namespace zk
