#pragma once

#include <QString>

namespace zk {

class ZKServerCore;

// The logged-on operator's change of his own password; the database checks the old one.
class OwnPasswordChange {
public:
    explicit OwnPasswordChange(ZKServerCore& core) : core_(core) {}

    // OK is offered while the new password and its repetition agree.
    static bool offered(const QString& newPassword, const QString& repeated) {
        return newPassword == repeated;
    }
    // Throws DbError when the database refuses (a wrong old password); writes the event.
    void change(const QString& oldPassword, const QString& newPassword);

private:
    ZKServerCore& core_;
};

}  // namespace zk
