#pragma once

#include "club/TSession.h"

#include <QStringList>
#include <array>
#include <optional>

namespace zk {

// The states of a computer's customer logon screen, numbered as the "auth_gostate" messages
// number them.
enum AuthState : int {
    kAuthClosed = 0,
    kAuthAllowed = 1,
    kAuthLoggedOn = 2,
};

// The customer logon screen of one computer.
struct TAuthorization {
    int state = kAuthClosed;
    int account = 0;
    QString name;
    TDateTime deadline;
    double balance = 0;
    int code = 0;      // the security code asked for, 1 to 20; 0 when codes are off
    int failures = 0;  // wrong logons in a row since the screen was opened
};

// One club computer: who it is, whether it answers, and the session running on it.
struct TComputer {
    int id = 0;
    int number = 0;
    QString ip;
    bool vip = false;
    // Runs our club client with the club key: what the desk sends it is signed, and its unsigned
    // answers are dropped.
    bool signedLink = false;
    bool linked = true;
    int missedAnswers = 0;
    bool busy = false;
    bool wasBusy = false;
    QStringList infoLines;
    std::optional<TSession> session;
    TDateTime sessionEnd;
    bool killPending = false;
    // Windows version, client version, disk C, disk D, as the client last described itself.
    std::array<QString, 4> extendedInfo{QStringLiteral("..."), QStringLiteral("..."),
                                        QStringLiteral("..."), QStringLiteral("...")};
    TAuthorization auth;
};

// The number, followed by " VIP" for a VIP computer.
QString ComputerDisplayName(const TComputer& computer);

}  // namespace zk

Q_DECLARE_METATYPE(zk::TComputer)
