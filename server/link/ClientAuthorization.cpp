#include "link/ClientAuthorization.h"

#include "accounts/zkaccounts.h"
#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"
#include "tariffs/Discount.h"
#include "tariffs/TariffEngine.h"

#include <QRandomGenerator>

#include <chrono>

namespace zk {
namespace {

const QString kWrongLogon =
    wire::assign(wire::kAuthFailedPass2) + QStringLiteral("Incorrect name or password ...");
const QString kTooManyTries =
    wire::assign(wire::kAuthFailedPass2) + QStringLiteral("Too many tries, wait a minute ...");
const QString kInUse =
    wire::assign(wire::kAuthFailedPass2) + QStringLiteral("Account already logged...");

// What the customer is told of the database's refusal of his order: the reason and the desk's
// words for it. The operator reads the database's own words.
struct Refusal {
    QLatin1String reason;
    const char* words;
};

Refusal refusalOf(const DbError& error) {
    switch (error.kind()) {
        case DbError::Kind::BalanceTooLow:
            return {wire::refusal::kMoney, "AuthRefusedMoney"};
        case DbError::Kind::WrongState:
            return {wire::refusal::kBlocked, "AuthRefusedBlocked"};
        default:
            return {wire::refusal::kOther, "AuthRefusedOther"};
    }
}

}  // namespace

ClientAuthorization::ClientAuthorization(ZKServerCore& core, TClub& club, ClientLink& link,
                                         TAccountSystem& accounts, QObject* parent)
    : QObject(parent),
      core_(core),
      club_(club),
      link_(link),
      accounts_(accounts),
      checks_(core.gateway().worker()) {
    connect(&link_, &ClientLink::authorizationMessage, this, &ClientAuthorization::handle);
    connect(&checks_, &PasswordChecks::finished, this, [this](int computerId, int accountNumber) {
        core_.guarded([&] { passwordChecked(computerId, accountNumber); },
                      ZKServerCore::FailureShown::Event);
    });
    connect(&checks_, &PasswordChecks::failed, this, [this](int computerId, const DbError& error) {
        core_.guarded([&] { checkFailed(computerId, error); }, ZKServerCore::FailureShown::Event);
    });
    core_.tickSteps().expireAuthorizations.fill([this] { expire(); });
}

void ClientAuthorization::send(const TComputer& computer, const QString& body) {
    link_.SendToClient(computer.ip, body);
}

void ClientAuthorization::allowLogon(const QVector<int>& computerIds) {
    if (core_.isManager() || !accounts_.bEnabled) {
        return;
    }
    const ToptClientType& o = core_.clientOptions();
    for (int id : computerIds) {
        TComputer& c = club_.ComputersGetIndex(id);
        if (c.auth.state != kAuthClosed || c.busy) {
            continue;
        }
        c.auth.state = kAuthAllowed;
        c.auth.deadline =
            core_.gateway().ServerNow() + o.nAuthorizationSeconds * TDateTime::kSecond;
        c.auth.failures = 0;
        c.auth.code = accounts_.bUseSecurityCodes ? QRandomGenerator::global()->bounded(1, 21) : 0;
        send(c, wire::assign(wire::kBlocked) + u't');
        send(c, wire::assign(wire::kAuthGoState1) + QString::number(c.auth.code));
    }
}

void ClientAuthorization::expire() {
    const TDateTime now = core_.gateway().ServerNow();
    for (int i = 0; i < club_.computers().count(); ++i) {
        TComputer& c = club_.computers().at(i);
        if ((c.auth.state == kAuthAllowed || c.auth.state == kAuthLoggedOn) &&
            c.auth.deadline < now) {
            c.auth.state = kAuthClosed;
        }
    }
}

QString ClientAuthorization::tariffList() const {
    QStringList items;
    const TDateTime now = core_.gateway().ServerNow();
    const TariffTable& tariffs = club_.tariffs();
    for (int i = 1; i < tariffs.count(); ++i) {
        const TTarif& t = tariffs.at(i);
        items << t.name;
        for (const TTarifVariants& v : t.variants) {
            if (PacketOnSale(v, now)) {
                items << t.name + u'-' + v.name;
            }
        }
    }
    return items.join(u'/');
}

QString ClientAuthorization::accountAnswer(int accountIndex) const {
    if (accountIndex < 0) {
        return QStringLiteral("0//0/0");
    }
    const TAccount& a = accounts_.at(accountIndex);
    return QString::number(a.balance, 'g', 15) + u'/' + a.name + u'/' + QString::number(a.id) +
           u'/' + QString::number(a.discount);
}

double ClientAuthorization::timeBought(const TComputer& c, int tariffId, int discount, double sum,
                                       TDateTime start) {
    return TimeForMoney(club_.TarifsGetIndex(tariffId), core_.options(), c.vip,
                        MoneyBeforeDiscount(sum, discount), start);
}

int ClientAuthorization::tariffByName(const QString& name) const {
    const TariffTable& tariffs = club_.tariffs();
    for (int i = 1; i < tariffs.count(); ++i) {
        if (tariffs.at(i).name == name) {
            return tariffs.at(i).id;
        }
    }
    return -1;
}

void ClientAuthorization::handle(int computerIndex, const QString& name, const QString& value) {
    TComputer& c = club_.computers().at(computerIndex);
    if (name == wire::kAuthQueryState2) {
        logOn(c, value);
    } else if (name == wire::kAuthQueryTariffs2) {
        send(c, wire::assign(wire::kAuthRetTariffs2) + tariffList());
    } else if (name == wire::kAuthQueryCostTime2) {
        askCost(c, value);
    } else if (name == wire::kAuthOrderGo2) {
        order(c, value);
    } else if (name == wire::kAuthOrderStop3) {
        stopOrdered(c);
    } else if (name == wire::kAuthGoState0) {
        c.auth.state = kAuthClosed;
    }
}

void ClientAuthorization::logOn(TComputer& c, const QString& value) {
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    if (throttle_.admit(c.id, nowMs) != LogonThrottle::Verdict::Check) {
        refuseLogon(c, kWrongLogon);
        return;
    }
    checks_.start(c.id, {GetParam(value, 0), c.auth.code, GetParam(value, 2), GetParam(value, 1)});
}

TComputer* ClientAuthorization::computerOfCheck(int computerId) {
    throttle_.finished(computerId);
    const int computerIndex = club_.computers().indexOfId(computerId);
    // nullptr when the computer left the club while its logon was checked
    return computerIndex < 0 ? nullptr : &club_.computers().at(computerIndex);
}

void ClientAuthorization::passwordChecked(int computerId, int accountNumber) {
    TComputer* computer = computerOfCheck(computerId);
    if (!computer) {
        return;
    }
    TComputer& c = *computer;
    // The database checked the account as it is now; the list gives what the customer sees.
    const int index = accountNumber < 0 ? -1 : accounts_.IndexOfNumber(accountNumber);
    if (index < 0) {
        refuseLogon(c, kWrongLogon);
        return;
    }
    for (int i = 0; i < club_.computers().count(); ++i) {
        const TComputer& other = club_.computers().at(i);
        if ((other.auth.state == kAuthLoggedOn && other.auth.account == accountNumber) ||
            (other.busy && other.session && other.session->idClients == accountNumber)) {
            send(c, kInUse);
            return;
        }
    }
    c.auth.state = kAuthLoggedOn;
    c.auth.failures = 0;
    c.auth.account = accountNumber;
    c.auth.name = accounts_.at(index).name;
    c.auth.balance = accounts_.at(index).balance;
    c.auth.deadline = core_.gateway().ServerNow() +
                      core_.clientOptions().nAuthorizedNotOrderSeconds * TDateTime::kSecond;
    send(c, wire::assign(wire::kAuthGoState2) + accountAnswer(index));
}

void ClientAuthorization::checkFailed(int computerId, const DbError& error) {
    TComputer* computer = computerOfCheck(computerId);
    if (!computer) {
        return;
    }
    if (error.kind() == DbError::Kind::TooManyTries) {
        refuseLogon(*computer, kTooManyTries);
        return;
    }
    // The customer may simply try again; the operator reads why it failed.
    send(*computer, kWrongLogon);
    core_.showFailure(error, ZKServerCore::FailureShown::Event);
}

void ClientAuthorization::refuseLogon(TComputer& c, const QString& answer) {
    send(c, answer);
    // Three wrong logons in a row close this computer's logon screen.
    if (accounts_.bBlockIfLogonFailed3times && c.auth.state != kAuthClosed &&
        ++c.auth.failures >= kFailuresBeforeClosing) {
        c.auth.state = kAuthClosed;
        c.auth.failures = 0;
        send(c, wire::assign(wire::kBlocked) + core_.clientOptions().blockMode());
        core_.console().Add(
            kIconWarning, kPriorityAction,
            Translate(QStringLiteral("AuthClosedAfterFailures")) + u' ' + ComputerDisplayName(c));
    }
}

void ClientAuthorization::refuse(TComputer& c, QLatin1String reason, const QString& figure,
                                 const QString& words) {
    link_.sendToOwnClient(c, wire::assign(wire::kRefused) + reason + u'/' + figure + u'/' + words);
    send(c, wire::assign(wire::kAuthGoState2) +
                accountAnswer(accounts_.IndexOfNumber(c.auth.account)));
}

void ClientAuthorization::refuseUnsold(TComputer& c, const QString& name) {
    // The list offers the packets on sale beside the tariffs, but only the desk sells them.
    if (tariffList().split(u'/').contains(name)) {
        refuse(c, wire::refusal::kPacket, QString(), Translate("AuthRefusedPacket"));
    } else {
        refuse(c, wire::refusal::kTariff, QString(), Translate("AuthRefusedTariff"));
    }
}

bool ClientAuthorization::sumAllowed(TComputer& c, double sum) {
    const TOptions& o = core_.options();
    const int limit = StartMoneyLimit(o, sum);
    if (limit != 0) {
        const double bound = limit < 0 ? o.StartMoneyMinimum : o.StartMoneyMaximum;
        refuse(c, limit < 0 ? wire::refusal::kMinimum : wire::refusal::kMaximum, moneyText(bound),
               Translate(limit < 0 ? "ErrorCompStart1" : "ErrorCompStart2") + u' ' +
                   moneyText(bound) + u' ' + o.Currency);
    }
    return limit == 0;
}

void ClientAuthorization::askCost(TComputer& c, const QString& value) {
    const int tariffId = tariffByName(GetParam(value, 0));
    if (tariffId < 0) {
        refuseUnsold(c, GetParam(value, 0));
        return;
    }
    const double sum = ParseMoney(GetParam(value, 1));
    if (!sumAllowed(c, sum)) {
        return;
    }
    const int index = accounts_.IndexOfNumber(c.auth.account);
    const int discount = index < 0 ? 0 : accounts_.at(index).discount;
    const TDateTime start = core_.gateway().ServerNow().wholeSecond();
    const TDateTime end = start + timeBought(c, tariffId, discount, sum, start);
    send(c, wire::assign(wire::kAuthRetCostTime2) + FormatWireDate(start) + u'/' +
                FormatWireDate(end) + u'/' + QString::number(discount));
}

void ClientAuthorization::order(TComputer& c, const QString& value) {
    const int tariffId = tariffByName(GetParam(value, 0));
    // Only a customer logged on at this very computer may order, and only on a free computer.
    if (c.auth.account <= 0 || c.auth.state != kAuthLoggedOn || c.busy) {
        return;
    }
    if (tariffId < 0) {
        refuseUnsold(c, GetParam(value, 0));
        return;
    }
    // The desk's limits hold for customers too: nothing below the least or above the most a
    // session may start with reaches the account.
    const double sum = ParseMoney(GetParam(value, 1));
    if (!sumAllowed(c, sum)) {
        return;
    }
    // The database sells at the account's discount as it is now, so the stop is set by it too.
    const int index = accounts_.IndexOfNumber(c.auth.account);
    if (index >= 0) {
        accounts_.at(index).Reload(core_.gateway());
    }
    TSession s;
    s.idClients = c.auth.account;
    s.discount = index < 0 ? 0 : accounts_.at(index).discount;
    s.idComp = c.id;
    s.idTarif = tariffId;
    s.start = s.started = core_.gateway().ServerNow().wholeSecond();
    s.stop = s.start + timeBought(c, tariffId, s.discount, sum, s.start);
    s.payed = s.summa = sum;
    club_.SessionFill(s, c.vip);
    try {
        club_.StartSession(s);
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::ConnectionLost) {
            throw;
        }
        // The database refused (too little money, account blocked): the customer sees his
        // account again and the operator reads why; no box opens from here.
        if (index >= 0) {
            accounts_.at(index).Reload(core_.gateway());
        }
        const Refusal refusal = refusalOf(error);
        refuse(c, refusal.reason, QString(), Translate(refusal.words));
        core_.console().Add(kIconWarning, kPriorityAction,
                            Translate(QStringLiteral("AuthOrderRefused")) + u' ' +
                                ComputerDisplayName(c) + QStringLiteral(" / ") + c.auth.name +
                                QStringLiteral(" / ") + error.message());
        return;
    }
    send(c, wire::kAuthGoState3);
    afterChange();
}

void ClientAuthorization::stopOrdered(TComputer& c) {
    if (!c.busy || !c.session) {
        return;
    }
    // A customer stops only what he ordered from his account; a guest, post-paid or repair
    // session belongs to the desk.
    if (c.session->idClients <= 0) {
        core_.console().Add(kIconWarning, kPriorityAction,
                            Translate("AuthStopNotOwn") + u' ' + ComputerDisplayName(c));
        link_.NotifyClients();
        return;
    }
    const int account = c.session->idClients;
    const QString sound = c.session->isPostpay() ? wire::kSoundMaxPostpay : wire::kSoundStopPrepay;
    const int index = accounts_.IndexOfNumber(account);
    try {
        club_.StopSession(c);
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::ConnectionLost) {
            throw;
        }
        // The session goes on; the customer sees his account again and the operator reads why.
        if (index >= 0) {
            accounts_.at(index).Reload(core_.gateway());
        }
        send(c, wire::assign(wire::kAuthGoState2) + accountAnswer(index));
        core_.console().Add(kIconWarning, kPriorityAction,
                            Translate("AuthStopFailed") + u' ' + ComputerDisplayName(c) +
                                QStringLiteral(" / ") + error.message());
        return;
    }
    send(c, wire::kAuthOrderStopOk);
    link_.playSound(c, sound);
    c.auth.state = kAuthLoggedOn;
    c.auth.account = account;
    c.auth.name = index < 0 ? QString() : accounts_.at(index).name;
    c.auth.deadline = core_.gateway().ServerNow() +
                      core_.clientOptions().nAuthorizedNotOrderSeconds * TDateTime::kSecond;
    if (index >= 0) {
        accounts_.at(index).Reload(core_.gateway());
        c.auth.balance = accounts_.at(index).balance;
    }
    send(c, wire::assign(wire::kAuthGoState2) + accountAnswer(index));
    afterChange();
}

void ClientAuthorization::afterChange() {
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
    link_.NotifyClients();
}

}  // namespace zk
