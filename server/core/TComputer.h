#pragma once

#include "TSession.h"

#include <QStringList>
#include <array>
#include <optional>

namespace zk {

// The customer logon screen of one computer: 0 none, 1 logon allowed, 2 customer logged on.
struct TAuthorization {
    int state = 0;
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
