/*
 * Runs the customer side of a club computer: logon, tariff list, price quotes, ordering, and
 * stopping a session bought from an account. Messages from the ClientLink arrive in handle and are
 * dispatched by name. Password checks run on the gateway's worker and come back through the
 * finished and failed signals, while quotes and session starts call the database directly. Each
 * computer's c.auth holds its logon state, deadline, failure count, security code and account, and
 * the tick step expire closes logons whose deadline has passed. A lost connection is rethrown;
 * other database refusals reach the customer as a refusal and the operator as a console line.
 */
#include "link/ClientAuthorization.h"

#include "accounts/zkaccounts.h"
#include "base/MoneyCompare.h"
#include "base/zkcommon.h"
#include "club/SessionFigures.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"
#include "tariffs/Discount.h"
#include "tariffs/TariffEngine.h"

#include <QRandomGenerator>

#include <chrono>

namespace zk {
namespace {

// The three answers are built once. The wrong-logon text also goes out when the throttle turns a
// try away, so that case reads the same as a bad password.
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

// Only a low balance and a wrong account state get their own reason; every other error kind reads
// as kOther.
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
    // Each lambda runs its handler inside guarded, so an exception becomes an event instead of
    // leaving the slot.
    connect(&link_, &ClientLink::authorizationMessage, this, &ClientAuthorization::handle);
    connect(&checks_, &PasswordChecks::finished, this, [this](int computerId, int accountNumber) {
        core_.guarded([&] { passwordChecked(computerId, accountNumber); },
                      ZKServerCore::FailureShown::Event);
    });
    connect(&checks_, &PasswordChecks::failed, this, [this](int computerId, const DbError& error) {
        core_.guarded([&] { checkFailed(computerId, error); }, ZKServerCore::FailureShown::Event);
    });
    // expire is registered as the tick's authorization step.
    core_.tickSteps().expireAuthorizations.fill([this] { expire(); });
}

void ClientAuthorization::send(const TComputer& computer, const QString& body) {
    link_.SendToClient(computer.ip, body);
}

void ClientAuthorization::allowLogon(const QVector<int>& computerIds) {
    // Nothing is opened on a manager desk or when accounts are switched off.
    if (core_.isManager() || !accounts_.bEnabled) {
        return;
    }
    const ToptClientType& o = core_.clientOptions();
    for (int id : computerIds) {
        TComputer& c = club_.ComputersGetIndex(id);
        // Only a closed, free computer is opened; one already allowed keeps its deadline and code.
        if (c.auth.state != kAuthClosed || c.busy) {
            continue;
        }
        c.auth.state = kAuthAllowed;
        c.auth.deadline =
            core_.gateway().ServerNow() + o.nAuthorizationSeconds * TDateTime::kSecond;
        c.auth.failures = 0;
        // bounded(1, 21) gives a code from 1 to 20; without security codes the code is 0.
        c.auth.code = accounts_.bUseSecurityCodes ? QRandomGenerator::global()->bounded(1, 21) : 0;
        // The computer is told to show its blocked screen before it receives the logon state with
        // the code.
        send(c, wire::assign(wire::kBlocked) + u't');
        send(c, wire::assign(wire::kAuthGoState1) + QString::number(c.auth.code));
    }
}

void ClientAuthorization::expire() {
    const TDateTime now = core_.gateway().ServerNow();
    for (int i = 0; i < club_.computers().count(); ++i) {
        TComputer& c = club_.computers().at(i);
        // Only the clock closes a logon here, and no message goes to the computer.
        if ((c.auth.state == kAuthAllowed || c.auth.state == kAuthLoggedOn) &&
            c.auth.deadline < now) {
            c.auth.state = kAuthClosed;
        }
    }
}

QStringList ClientAuthorization::offerTexts(bool packetsOnly) const {
    QStringList texts;
    for (const TariffOffer& offer : OffersOnSale(club_.tariffs(), core_.gateway().ServerNow())) {
        if (!packetsOnly || offer.isPacket()) {
            texts << offer.text;
        }
    }
    return texts;
}

QString ClientAuthorization::tariffList() const {
    return offerTexts(false).join(u'/');
}

QString ClientAuthorization::accountAnswer(int accountIndex) const {
    if (accountIndex < 0) {
        // With no account the answer keeps its four fields: balance 0, an empty name, id 0 and
        // discount 0.
        return QStringLiteral("0//0/0");
    }
    const TAccount& a = accounts_.at(accountIndex);
    // The answer reads "balance/name/id/discount". The balance keeps up to 15 significant digits,
    // so 12.5 goes out as "12.5".
    return QString::number(a.balance, 'g', 15) + u'/' + a.name + u'/' + QString::number(a.id) +
           u'/' + QString::number(a.discount);
}

double ClientAuthorization::timeBought(const TComputer& c, int tariffId, int discount, double sum,
                                       TDateTime start) {
    // The sum goes through MoneyBeforeDiscount with the discount before TimeForMoney turns it into
    // time on the tariff. The callers add the result to the start.
    return TimeForMoney(club_.TarifsGetIndex(tariffId), core_.options(), c.vip,
                        MoneyBeforeDiscount(sum, discount), start);
}

void ClientAuthorization::handle(int computerIndex, const QString& name, const QString& value) {
    // computerIndex is a position in the club's list, not a computer id; a message name not listed
    // here is ignored.
    TComputer& c = club_.computers().at(computerIndex);
    if (name == wire::kAuthQueryState2) {
        logOn(c, value);
    } else if (name == wire::kAuthQueryTariffs2) {
        send(c, wire::assign(wire::kAuthRetTariffs2) + tariffList());
        // The full list answers the query, and the packets alone also go out through
        // sendToOwnClient.
        link_.sendToOwnClient(c, wire::assign(wire::kPackets) + offerTexts(true).join(u'/'));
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
    // A steady clock is used, so changing the system time does not move the times the throttle
    // compares.
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    if (throttle_.admit(c.id, nowMs) != LogonThrottle::Verdict::Check) {
        // A try the throttle does not pass is answered as a wrong logon and goes through
        // refuseLogon's failure count.
        refuseLogon(c, kWrongLogon);
        return;
    }
    // The check runs on the database worker; its result arrives later in passwordChecked or
    // checkFailed.
    checks_.start(c.id, {GetParam(value, 0), c.auth.code, GetParam(value, 2), GetParam(value, 1)});
}

TComputer* ClientAuthorization::computerOfCheck(int computerId) {
    // Called first for every result, so the throttle hears of the finished check even when the
    // computer has gone.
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
    // The account must not be logged on at, or running a session on, any computer, this one
    // included, so logging on twice is refused as in use.
    for (int i = 0; i < club_.computers().count(); ++i) {
        const TComputer& other = club_.computers().at(i);
        if ((other.auth.state == kAuthLoggedOn && other.auth.account == accountNumber) ||
            (other.busy && other.session && other.session->idClients == accountNumber)) {
            // Sent without refuseLogon, so an account in use does not count as a failure.
            send(c, kInUse);
            return;
        }
    }
    c.auth.state = kAuthLoggedOn;
    c.auth.failures = 0;
    c.auth.account = accountNumber;
    c.auth.name = accounts_.at(index).name;
    c.auth.balance = accounts_.at(index).balance;
    // The customer now has nAuthorizedNotOrderSeconds to order before expire closes the logon.
    c.auth.deadline = core_.gateway().ServerNow() +
                      core_.clientOptions().nAuthorizedNotOrderSeconds * TDateTime::kSecond;
    send(c, wire::assign(wire::kAuthGoState2) + accountAnswer(index));
}

void ClientAuthorization::checkFailed(int computerId, const DbError& error) {
    TComputer* computer = computerOfCheck(computerId);
    if (!computer) {
        return;
    }
    // Only TooManyTries goes through the failure count; any other failure leaves the count as it
    // was.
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
        // The blocked screen uses the block mode from the client options.
        send(c, wire::assign(wire::kBlocked) + core_.clientOptions().blockMode());
        core_.console().Add(
            kIconWarning, kPriorityAction,
            Translate(QStringLiteral("AuthClosedAfterFailures")) + u' ' + ComputerDisplayName(c));
    }
}

void ClientAuthorization::refuse(TComputer& c, QLatin1String reason, const QString& figure,
                                 const QString& words) {
    // The refusal goes out as "reason/figure/words", for example a minimum with the bound as its
    // figure. The account answer is then sent again.
    link_.sendToOwnClient(c, wire::assign(wire::kRefused) + reason + u'/' + figure + u'/' + words);
    send(c, wire::assign(wire::kAuthGoState2) +
                accountAnswer(accounts_.IndexOfNumber(c.auth.account)));
}

std::optional<TariffOffer> ClientAuthorization::offerNamed(TComputer& c, const QString& name) {
    for (const TariffOffer& offer : OffersOnSale(club_.tariffs(), core_.gateway().ServerNow())) {
        // Names must match an offer's text exactly.
        if (offer.text == name) {
            return offer;
        }
    }
    // The list offers a packet only in its window.
    if (PacketOffer(club_.tariffs(), name)) {
        refuse(c, wire::refusal::kNotNow, QString(), Translate("AuthRefusedNotNow"));
    } else {
        refuse(c, wire::refusal::kTariff, QString(), Translate("AuthRefusedTariff"));
    }
    return std::nullopt;
}

bool ClientAuthorization::sumAllowed(TComputer& c, double sum) {
    const TOptions& o = core_.options();
    // A negative limit means below StartMoneyMinimum and a positive one means above
    // StartMoneyMaximum; the refusal carries that bound as its figure.
    const int limit = StartMoneyLimit(o, sum);
    if (limit != 0) {
        const double bound = limit < 0 ? o.StartMoneyMinimum : o.StartMoneyMaximum;
        refuse(c, limit < 0 ? wire::refusal::kMinimum : wire::refusal::kMaximum, moneyText(bound),
               Translate(limit < 0 ? "ErrorCompStart1" : "ErrorCompStart2") + u' ' +
                   moneyText(bound) + u' ' + o.Currency);
    }
    return limit == 0;
}

std::optional<ClientAuthorization::PacketQuote> ClientAuthorization::quotePacket(
    TComputer& c, const TariffOffer& packet) {
    PacketQuote quote;
    try {
        const ResultSet rows = core_.gateway().OpenQuery(
            ProcCall(QStringLiteral("SessionsPacketPrice"))
                .integer(QStringLiteral("idClients"),
                         c.auth.state == kAuthLoggedOn ? c.auth.account : 0)
                .integer(QStringLiteral("idComp"), c.id)
                .integer(QStringLiteral("idTarif"), packet.tariffId)
                .integer(QStringLiteral("whole"), packet.packetId));
        // Price and discount come from the first row.
        quote = {rows.number(0, QStringLiteral("price")),
                 int(rows.integer(0, QStringLiteral("discount")))};
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::ConnectionLost) {
            // A lost connection goes up to the caller; any other error is refused here and yields
            // nothing.
            throw;
        }
        refusedByDatabase(c, error);
        return std::nullopt;
    }
    // The desk's limits hold for a packet's price too.
    if (!sumAllowed(c, quote.price)) {
        return std::nullopt;
    }
    return quote;
}

void ClientAuthorization::askCost(TComputer& c, const QString& value) {
    const std::optional<TariffOffer> offer = offerNamed(c, GetParam(value, 0));
    if (!offer) {
        return;
    }
    // Times start on a whole second, the same as a session started by an order.
    const TDateTime start = core_.gateway().ServerNow().wholeSecond();
    const QString answer = wire::assign(wire::kAuthRetCostTime2);
    if (offer->isPacket()) {
        // A packet's price and window need no sum.
        const std::optional<PacketQuote> quote = quotePacket(c, *offer);
        if (quote) {
            const PacketWindow window =
                PacketWindowAt(club_.TarifsGetIndex(offer->tariffId), offer->packetId, start);
            // The packet answer reads "start/end/discount/price", using the packet's window at
            // this moment.
            send(c, answer + FormatWireDate(window.start) + u'/' + FormatWireDate(window.end) +
                        u'/' + QString::number(quote->discount) + u'/' + moneyText(quote->price));
        }
        return;
    }
    const double sum = ParseMoney(GetParam(value, 1));
    if (!sumAllowed(c, sum)) {
        return;
    }
    const int index = accounts_.IndexOfNumber(c.auth.account);
    // Without a logged-on account the quote uses no discount; otherwise it uses the discount in
    // the local list, not reloaded.
    const int discount = index < 0 ? 0 : accounts_.at(index).discount;
    const TDateTime end = start + timeBought(c, offer->tariffId, discount, sum, start);
    // The sum answer reads "start/end/discount"; the end is what the sum buys from now.
    send(c, answer + FormatWireDate(start) + u'/' + FormatWireDate(end) + u'/' +
                QString::number(discount));
}

void ClientAuthorization::order(TComputer& c, const QString& value) {
    // Only a customer logged on at this very computer may order, and only on a free computer.
    if (c.auth.account <= 0 || c.auth.state != kAuthLoggedOn || c.busy) {
        return;
    }
    const std::optional<TariffOffer> offer = offerNamed(c, GetParam(value, 0));
    if (!offer) {
        return;
    }
    if (offer->isPacket()) {
        // For a packet, the second field is the most the customer agreed to pay, not a sum to
        // spend.
        orderPacket(c, *offer, GetParam(value, 1));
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
    s.idTarif = offer->tariffId;
    // start and started are the same whole second, and stop is what the sum buys from it.
    s.start = s.started = core_.gateway().ServerNow().wholeSecond();
    s.stop = s.start + timeBought(c, offer->tariffId, s.discount, sum, s.start);
    // Paid and total are both the ordered sum.
    s.payed = s.summa = sum;
    sell(c, s);
}

void ClientAuthorization::orderPacket(TComputer& c, const TariffOffer& packet,
                                      const QString& agreed) {
    const std::optional<PacketQuote> quote = quotePacket(c, packet);
    if (!quote) {
        return;
    }
    // The order carries the most the customer agreed to pay; he pays the price, never more, and
    // a price that rose since he saw it is his to agree to again.
    const std::optional<double> most = MoneyOf(agreed);
    // Example: 150 agreed against a price of 120 sells at 120; 100 agreed is refused with 120 as
    // the figure.
    if (!most || compareMoney(*most, quote->price) < 0) {
        refuse(c, wire::refusal::kPrice, moneyText(quote->price),
               Translate("AuthRefusedPrice") + u' ' + moneyText(quote->price) + u' ' +
                   core_.options().Currency);
        return;
    }
    const TTarif& tariff = club_.TarifsGetIndex(packet.tariffId);
    TSession s;
    s.idClients = c.auth.account;
    s.discount = quote->discount;
    s.idComp = c.id;
    s.idTarif = packet.tariffId;
    s.whole = packet.packetId;
    s.description = PacketName(tariff, packet.packetId);
    s.start = s.started = core_.gateway().ServerNow().wholeSecond();
    // The stop is the end of the packet's window as seen from the start.
    s.stop = PacketWindowAt(tariff, packet.packetId, s.start).end;
    s.payed = s.summa = quote->price;
    sell(c, s);
}

void ClientAuthorization::sell(TComputer& c, TSession s) {
    // SessionFill completes the session for the computer's VIP flag before StartSession runs.
    club_.SessionFill(s, c.vip);
    try {
        club_.StartSession(s);
    } catch (const DbError& error) {
        // As with quotes, only a lost connection leaves the method; the computer's logon state is
        // left unchanged and the customer sees the refusal.
        if (error.kind() == DbError::Kind::ConnectionLost) {
            throw;
        }
        refusedByDatabase(c, error);
        return;
    }
    // The logon was for this order: sent again, even after the session has ended, the same
    // datagram buys nothing more.
    c.auth.state = kAuthClosed;
    send(c, wire::kAuthGoState3);
    afterChange();
}

void ClientAuthorization::refusedByDatabase(TComputer& c, const DbError& error) {
    // Too little money, an account blocked: no box opens from here.
    const int index = accounts_.IndexOfNumber(c.auth.account);
    if (index >= 0) {
        accounts_.at(index).Reload(core_.gateway());
    }
    const Refusal refusal = refusalOf(error);
    refuse(c, refusal.reason, QString(), Translate(refusal.words));
    // The console line ends with the database's own message.
    core_.console().Add(kIconWarning, kPriorityAction,
                        Translate(QStringLiteral("AuthOrderRefused")) + u' ' +
                            ComputerDisplayName(c) + QStringLiteral(" / ") + c.auth.name +
                            QStringLiteral(" / ") + error.message());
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
        // The clients are notified again and the session is left running.
        link_.NotifyClients();
        return;
    }
    // The account and the sound are taken from the session before it is stopped.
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
        // An index of -1 gives the empty answer "0//0/0".
        send(c, wire::assign(wire::kAuthGoState2) + accountAnswer(index));
        core_.console().Add(kIconWarning, kPriorityAction,
                            Translate("AuthStopFailed") + u' ' + ComputerDisplayName(c) +
                                QStringLiteral(" / ") + error.message());
        return;
    }
    send(c, wire::kAuthOrderStopOk);
    link_.playSound(c, sound);
    // After a stop the customer stays logged on with a fresh ordering deadline, so he can order
    // again without another password check.
    c.auth.state = kAuthLoggedOn;
    c.auth.account = account;
    c.auth.name = index < 0 ? QString() : accounts_.at(index).name;
    c.auth.deadline = core_.gateway().ServerNow() +
                      core_.clientOptions().nAuthorizedNotOrderSeconds * TDateTime::kSecond;
    if (index >= 0) {
        accounts_.at(index).Reload(core_.gateway());
        // The balance is read after the reload, so it is the one the database now holds.
        c.auth.balance = accounts_.at(index).balance;
    }
    send(c, wire::assign(wire::kAuthGoState2) + accountAnswer(index));
    afterChange();
}

void ClientAuthorization::afterChange() {
    // Sessions are reloaded before the computers are redrawn and clients are notified, so both see
    // the new state.
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
    link_.NotifyClients();
}

}  // namespace zk
