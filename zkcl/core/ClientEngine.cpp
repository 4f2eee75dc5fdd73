/*
 * Keeps the one ClientView the windows draw and moves it between the locked, logon, account and
 * unlocked modes. Server messages come through receive, which tries its own names first, then
 * sound names, then handleAuth and handleRequest, and only logs what none of them takes. Customer
 * actions act only in the mode they belong to, and they reach the server through the send_
 * callback. tick runs the timers: screen deadlines, the silent server, the stop message, the
 * automatic restart and the closing time. Every path that may change the view ends in changed(),
 * which signals only real differences from the last copy shown.
 */
#include "core/ClientEngine.h"

#include "core/ClientSystem.h"
#include "protocol/Wire.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcEngine, "zkcl")

constexpr int kMaxCodeNumber = 20;
// Server text put into log lines is cut to this length, so a long value cannot flood the log.
constexpr int kLogKeywordLength = 60;

// The letters of a "blocked=" that the client understands; a lock that would lock nothing (or
// only garbage) locks keyboard and mouse, as the server does with empty block options.
QString blockLetters(const QString& value) {
    QString letters;
    // The letters come out in "kmtd" order whatever order the value has: "dk" gives "kd", "xkd"
    // gives "kd", and "zz" gives "km".
    for (QChar c : QStringLiteral("kmtd")) {
        if (value.contains(c)) {
            letters += c;
        }
    }
    return letters.isEmpty() ? QStringLiteral("km") : letters;
}

// Whether the time of day `at` was passed on the way from `from` to `to`, midnight included.
bool passed(const QTime& from, const QTime& to, const QTime& at) {
    // The span is open at `from` and closed at `to`, so a moment on a tick boundary counts in one
    // span only; `from` equal to `to` passes nothing.
    if (from <= to) {
        return from < at && at <= to;
    }
    // Across midnight: from 23:59:50 to 00:00:05, 00:00:00 counts as passed because it is at or
    // before `to`.
    return at > from || at <= to;
}

// A message carrying a value is never a sound; a bare name like "ding.WAV" is one.
bool isSoundName(const DecodedMessage& m) {
    return !m.hasValue && m.name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

}  // namespace

ClientEngine::ClientEngine(ClientOptions options, ClientSystem& system, Send send, QObject* parent)
    : QObject(parent), options_(std::move(options)), system_(system), send_(std::move(send)) {
    view_.computerName = options_.computerName;
    view_.message = options_.freeMessage;
    // The own block letters decide whether the lock screen is black from the start; with no
    // default block, ownBlock gives "km", so the screen is not black.
    view_.black = options_.ownBlock().contains(u'd');
}

// Setting heardAt_ makes the silence count from the announcement. Setting lastTick_ gives the
// first tick a span for the closing-time check.
void ClientEngine::announce(const QDateTime& now) {
    heardAt_ = now;
    lastTick_ = now;
    send_(wire::kRestarting);
}

void ClientEngine::receive(const DecodedMessage& m, const QDateTime& now) {
    // Every message counts as hearing from the server, even one that is then ignored, which holds
    // off handleSilence.
    heardAt_ = now;
    const QString& name = m.name;
    if (name == wire::kPing) {
        send_(wire::kPingAnswer);
    } else if (name == wire::kInfo) {
        view_.welcome = m.value;
    } else if (name == wire::kInfoFull) {
        // Trailing blank lines are dropped, so a bill ending in a line break shows no empty rows.
        view_.bill = m.value.split(QRegularExpression(QStringLiteral("\r?\n")));
        while (!view_.bill.isEmpty() && view_.bill.last().trimmed().isEmpty()) {
            view_.bill.removeLast();
        }
    } else if (name == wire::kSession) {
        showSessionLeft(m.value, now);
    } else if (name == wire::kBlocked) {
        // "blocked" with a value locks, even an empty or garbage one, which blockLetters turns
        // into "km"; without a value it unlocks.
        if (m.hasValue) {
            lock(blockLetters(m.value), now);
        } else {
            unlock(now);
        }
    } else if (name.startsWith(wire::kOptionPrefix)) {
        applyOption(name.mid(4), m.value);
    } else if (name == wire::kSetTime) {
        setClock(m.value);
    } else if (name == wire::kKillTask) {
        system_.killTask(m.value);
    } else if (name == wire::kRestart) {
        system_.reboot();
    } else if (name == wire::kShutdown) {
        system_.powerOff();
    } else if (name == wire::kShellMode) {
        qCInfo(lcEngine) << "shell modes are not supported here: shellmode=" << m.value.left(20)
                         << "ignored";
    } else if (name == wire::kUninstall) {
        qCInfo(lcEngine) << "the server asked to uninstall the client";
        system_.uninstall();
        system_.quit(kExitAsked);
    } else if (name == wire::kCloseClient) {
        qCInfo(lcEngine) << "the server asked the client to close";
        system_.quit(kExitAsked);
    } else if (isSoundName(m)) {
        system_.playSound(name);
    } else if (!handleAuth(m, now) && !handleRequest(m)) {
        qCInfo(lcEngine) << "unknown message" << name.left(kLogKeywordLength) << "ignored";
    }
    // Called even for a ping; changed() signals only when the view differs from the last one
    // shown.
    changed();
}

// Answers the three information requests with the matching return name and the system's text, and
// returns false for any other name.
bool ClientEngine::handleRequest(const DecodedMessage& m) {
    if (m.name == wire::kGetHardware) {
        send_(wire::assign(wire::kRetGetHardware) + system_.hardwareList());
    } else if (m.name == wire::kGetExtendedInfo) {
        send_(wire::assign(wire::kRetGetExtendedInfo) + system_.extendedInfo());
    } else if (m.name == wire::kGetTasksList) {
        send_(wire::assign(wire::kRetTasksList) + system_.tasksList());
    } else {
        return false;
    }
    return true;
}

bool ClientEngine::handleAuth(const DecodedMessage& m, const QDateTime& now) {
    const QString& name = m.name;
    // Taken before this message changes the mode, so each branch sees the screens as they were.
    const bool screens =
        view_.mode == ClientView::Mode::Logon || view_.mode == ClientView::Mode::Account;
    if (name == wire::kAuthGoState1) {
        if (view_.mode == ClientView::Mode::Unlocked) {
            qCInfo(lcEngine) << "logon screen asked for during a session: ignored";
            return true;
        }
        const int code = m.value.toInt();
        view_.mode = ClientView::Mode::Logon;
        // Only 1 to 20 are kept as the code number: "25" or "abc" give 0.
        view_.codeNumber = code >= 1 && code <= kMaxCodeNumber ? code : 0;
        view_.failure.clear();
        view_.black = false;
        // An authorizeSeconds of 0 sets no deadline; 60 gives now plus 60 s, after which tick
        // leaves the screens.
        view_.screenDeadline =
            options_.authorizeSeconds > 0 ? now.addSecs(options_.authorizeSeconds) : QDateTime();
    } else if (name == wire::kAuthFailedPass2) {
        if (view_.mode == ClientView::Mode::Logon) {
            // A refusal counts only on the logon screen. Clearing slashRefused leaves the server's
            // reason as the one shown.
            view_.failure = m.value.left(200);
            view_.slashRefused = false;
            qCInfo(lcEngine).noquote() << "logon refused:" << view_.failure;
        }
    } else if (name == wire::kAuthGoState2) {
        showAccount(m.value, now);
    } else if (name == wire::kAuthRetTariffs2) {
        if (screens) {
            // Empty parts are skipped, so "a//b/" offers two tariffs, "a" and "b".
            view_.tariffs = m.value.split(u'/', Qt::SkipEmptyParts);
            qCInfo(lcEngine) << "tariffs offered:" << view_.tariffs.size();
        }
    } else if (name == wire::kAuthRetCostTime2) {
        showCost(m.value);
    } else if (name == wire::kPackets) {
        if (screens) {
            view_.packets = m.value.split(u'/', Qt::SkipEmptyParts);
        }
    } else if (name == wire::kAuthGoState3) {
        if (screens) {
            view_.ownSession = true;
            unlock(now);
            // Set even while unlock waits for the desktop. askedSeconds_ is 0 for a packet or an
            // unpriced order, which leaves no end for handleSilence to enforce.
            view_.endsAt = askedSeconds_ > 0 ? now.addSecs(askedSeconds_) : QDateTime();
        }
    } else if (name == wire::kRefused) {
        showRefusal(m.value);
    } else if (name == wire::kAuthOrderStopOk) {
        if (view_.mode == ClientView::Mode::Unlocked) {
            // Stopping locks only a running session; "t" on the screens would be passed over by
            // lock anyway.
            lock(QStringLiteral("t"), now);
        }
    } else {
        return false;
    }
    return true;
}

void ClientEngine::showAccount(const QString& value, const QDateTime& now) {
    if (view_.mode == ClientView::Mode::Unlocked) {
        qCInfo(lcEngine) << "account screen asked for during a session: ignored";
        return;
    }
    // Taken before the mode is set, so only the first account message clears the offers, cost and
    // refusal, starts the deadline and asks for tariffs; repeats just refresh balance, name,
    // number and discount.
    const bool entering = view_.mode != ClientView::Mode::Account;
    view_.mode = ClientView::Mode::Account;
    view_.black = false;
    view_.balance = GetParam(value, 0);
    view_.accountName = GetParam(value, 1);
    view_.accountNumber = GetParam(value, 2);
    // A server that sends no discount leaves a field missing, which reads as none.
    view_.discount = qBound(0, GetParam(value, 3).toInt(), 100);
    view_.failure.clear();
    if (entering) {
        view_.tariffs.clear();
        view_.packets.clear();
        clearCost();
        view_.refusal = {};
        view_.screenDeadline =
            options_.notOrderedSeconds > 0 ? now.addSecs(options_.notOrderedSeconds) : QDateTime();
        send_(wire::kAuthQueryTariffs2);
    }
}

void ClientEngine::showCost(const QString& value) {
    const QDateTime start = ParseWireDate(GetParam(value, 0));
    const QDateTime end = ParseWireDate(GetParam(value, 1));
    // Only the fourth "/" field; an empty price marks a sum priced in time rather than a packet.
    const QString price = value.section(u'/', 3, 3);
    // The price goes back with the order as the most the customer agreed to pay.
    static const QRegularExpression money(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,9}(\\.\\d{1,2})?")));
    // The whole answer is dropped unless the account screen is shown, both dates read and any
    // price fits the money pattern: "12.5" passes, "12.345" and "1,5" do not.
    if (view_.mode != ClientView::Mode::Account || !start.isValid() || !end.isValid() ||
        (!price.isEmpty() && !money.match(price).hasMatch())) {
        return;
    }
    // The tariff comes from the last askCost, not from the message.
    view_.costFor = askedTariff_;
    view_.costStart = start;
    view_.costEnd = end;
    view_.costDiscount = qMax(0, GetParam(value, 2).toInt());
    view_.costPrice = price;
    // A packet runs from the order to its window's end, which the server's time left tells.
    askedSeconds_ = price.isEmpty() ? start.secsTo(end) : 0;
    qCInfo(lcEngine) << (price.isEmpty() ? "the sum buys until" : "the packet runs until")
                     << end.toString(Qt::ISODate);
}

void ClientEngine::clearCost() {
    view_.costFor.clear();
    view_.costStart = QDateTime();
    view_.costEnd = QDateTime();
    view_.costDiscount = 0;
    view_.costPrice.clear();
}

void ClientEngine::showSessionLeft(const QString& value, const QDateTime& now) {
    // An empty value (no session) changes nothing: the lock that follows it ends the session.
    if (value.isEmpty()) {
        return;
    }
    bool ok = false;
    const qint64 seconds = GetParam(value, 0).toLongLong(&ok);
    // "abc" or "-1" is logged and leaves the view as it was.
    if (!ok || seconds < 0) {
        qCInfo(lcEngine) << "a session's time left that is no number of seconds ignored";
        return;
    }
    // Only the exact text "1" marks a post-paid session. "600/0" gives an end 600 s from now.
    view_.postpaid = GetParam(value, 1) == u'1';
    // A post-paid session runs until the customer stops; its planned end is only the credit's.
    view_.endsAt = view_.postpaid ? QDateTime() : now.addSecs(seconds);
}

void ClientEngine::showRefusal(const QString& value) {
    if (view_.mode != ClientView::Mode::Account) {
        return;
    }
    // Reason, then details, then the rest of the value from the third field on, "/" included and
    // cut to 200 characters.
    view_.refusal = {GetParam(value, 0), GetParam(value, 1), value.section(u'/', 2).left(200)};
    qCInfo(lcEngine).noquote() << "refused:" << view_.refusal.reason.left(kLogKeywordLength);
}

void ClientEngine::lock(const QString& letters, const QDateTime& now) {
    const bool screens =
        view_.mode == ClientView::Mode::Logon || view_.mode == ClientView::Mode::Account;
    // "t" alone opens the way to the logon screens: those stay as they are.
    if (letters == QLatin1String("t") && screens) {
        return;
    }
    // Only the step from a session to the lock records the end, re-arms the automatic restart and
    // keeps a post-paid bill; repeated locks leave these alone.
    if (view_.mode == ClientView::Mode::Unlocked) {
        sessionEndedAt_ = now;
        restartDone_ = false;
        view_.lastBill = view_.postpaid ? view_.bill : QStringList();
        qCInfo(lcEngine) << "locked:" << letters;
    }
    view_.mode = ClientView::Mode::Locked;
    view_.black = letters.contains(u'd');
    view_.codeNumber = 0;
    view_.failure.clear();
    view_.slashRefused = false;
    view_.screenDeadline = QDateTime();
    view_.balance.clear();
    view_.accountName.clear();
    view_.accountNumber.clear();
    view_.discount = 0;
    view_.tariffs.clear();
    view_.packets.clear();
    clearCost();
    view_.refusal = {};
    view_.ownSession = false;
    view_.endsAt = QDateTime();
    view_.postpaid = false;
    view_.unlockedAt = QDateTime();
    view_.closingTime = false;
    // Clearing this drops a pending unlock, so a desktop that becomes ready after this lock does
    // not free the computer.
    unlockWaiting_ = false;
    // Emitted on every call, including each lock the server repeats.
    Q_EMIT lockDecided();
}

void ClientEngine::unlock(const QDateTime& now) {
    if (view_.mode == ClientView::Mode::Unlocked) {
        return;
    }
    // The log line appears only on the first wait. Dropping the deadline keeps tick from closing
    // the screens while the desktop is cleared.
    if (!desktopReady_) {
        if (!unlockWaiting_) {
            qCInfo(lcEngine) << "the desktop is being cleared: unlocking once it is ready";
        }
        unlockWaiting_ = true;
        view_.screenDeadline = QDateTime();
        return;
    }
    qCInfo(lcEngine) << "unlocked";
    view_.mode = ClientView::Mode::Unlocked;
    view_.black = false;
    view_.unlockedAt = now;
    view_.screenDeadline = QDateTime();
    view_.failure.clear();
    view_.lastBill.clear();
    view_.closingTime = false;
    // Clearing the end stops tick's stop message and the automatic restart for the session that
    // ended.
    sessionEndedAt_ = QDateTime();
}

void ClientEngine::showLastBill(const QStringList& bill) {
    // Taken only while the view reports itself locked; a session already running keeps no old
    // bill.
    if (view_.locked()) {
        view_.lastBill = bill;
        changed();
    }
}

void ClientEngine::applyOption(const QString& key, const QString& value) {
    const QString problem = options_.apply(key, value);
    // A refused or unknown option changes nothing and sends no optionsChanged.
    if (!problem.isEmpty()) {
        qCInfo(lcEngine).noquote() << problem;
        return;
    }
    // The computer's name may be the option just applied, so the view takes it again.
    // optionsChanged follows every accepted option, even one whose value did not change.
    view_.computerName = options_.computerName;
    Q_EMIT optionsChanged();
}

void ClientEngine::setClock(const QString& value) {
    const QStringList parts = value.split(u'/');
    // Exactly six "/" parts are needed; they are joined with "-" for ParseWireDate, and anything
    // else is refused.
    const QDateTime moment = parts.size() == 6 ? ParseWireDate(parts.join(u'-')) : QDateTime();
    if (!moment.isValid()) {
        qCInfo(lcEngine) << "settime with a bad date" << value.left(40) << "ignored";
        return;
    }
    system_.setClock(moment);
}

void ClientEngine::tick(const QDateTime& now) {
    const bool screens =
        view_.mode == ClientView::Mode::Logon || view_.mode == ClientView::Mode::Account;
    // The screen deadline and the silent-server check run first, so a lock they cause this tick
    // already shows the stop message below.
    if (screens && view_.screenDeadline.isValid() && now >= view_.screenDeadline) {
        qCInfo(lcEngine) << "the logon screen was left untouched: closed";
        leave();
    }
    handleSilence(now);
    const bool afterStop = view_.mode == ClientView::Mode::Locked && sessionEndedAt_.isValid();
    // The stop text shows during the first 30 s after a session ended: 29 s after the end it still
    // shows, at 30 s the free text returns.
    view_.message = afterStop && sessionEndedAt_.secsTo(now) < kStopMessageSeconds &&
                            !options_.stopMessage.isEmpty()
                        ? options_.stopMessage
                        : options_.freeMessage;
    // restartDone_ allows one restart per ended session; an autoRestartSeconds of 0 restarts on
    // the first tick after the end.
    if (afterStop && options_.autoRestart && !restartDone_ &&
        sessionEndedAt_.secsTo(now) >= options_.autoRestartSeconds) {
        restartDone_ = true;
        qCInfo(lcEngine) << "restarting the computer after the session's end, as the options say";
        system_.reboot();
    }
    if (view_.mode == ClientView::Mode::Unlocked && options_.timeStop &&
        options_.timeStopAt.isValid() && lastTick_.isValid() &&
        passed(lastTick_.time(), now.time(), options_.timeStopAt)) {
        // Only set here; lock and unlock clear it.
        view_.closingTime = true;
    }
    lastTick_ = now;
    changed();
}

void ClientEngine::handleSilence(const QDateTime& now) {
    // A server never heard from counts as 0 s silent, so no lock comes from silence before the
    // first message.
    const qint64 silent = heardAt_.isValid() ? heardAt_.secsTo(now) : 0;
    if (view_.mode != ClientView::Mode::Unlocked || silent < kSilenceSeconds) {
        return;
    }
    // The server's own sessions go on as its options say; one ordered here ends with its time.
    if (view_.ownSession && view_.endsAt.isValid() && now >= view_.endsAt) {
        qCInfo(lcEngine) << "the ordered time is over and the server is silent: locking";
        lock(options_.ownBlock(), now);
    } else if (!options_.sessionWithoutServer && options_.autoBlock &&
               silent >= qMax<qint64>(qint64(options_.autoBlockMinutes) * 60, kSilenceSeconds)) {
        qCInfo(lcEngine) << "the server has been silent for" << silent << "s: locking";
        lock(options_.ownBlock(), now);
    }
}

void ClientEngine::logOn(const QString& nameOrNumber, const QString& password,
                         const QString& code) {
    if (view_.mode != ClientView::Mode::Logon) {
        return;
    }
    // The server reads the request's fields between "/", so a "/" would shift them.
    view_.slashRefused =
        nameOrNumber.contains(u'/') || password.contains(u'/') || code.contains(u'/');
    changed();
    if (view_.slashRefused) {
        return;
    }
    send_(wire::assign(wire::kAuthQueryState2) + nameOrNumber + u'/' + password + u'/' + code);
}

void ClientEngine::askCost(const QString& tariff, const QString& sum) {
    if (view_.mode == ClientView::Mode::Account) {
        // The old price and time left go before the new question, so a late answer is filed under
        // the tariff asked last.
        askedSeconds_ = 0;
        askedTariff_ = tariff;
        askedSum_ = sum;
        clearCost();
        view_.refusal = {};
        send_(wire::assign(wire::kAuthQueryCostTime2) + tariff + u'/' + sum);
        changed();
    }
}

void ClientEngine::order(const QString& tariff, const QString& sum) {
    if (view_.mode == ClientView::Mode::Account) {
        // The time left is known only for what the customer asked the price of.
        if (tariff != askedTariff_ || sum != askedSum_) {
            askedSeconds_ = 0;
        }
        view_.refusal = {};
        send_(wire::assign(wire::kAuthOrderGo2) + tariff + u'/' + sum);
        changed();
    }
}

void ClientEngine::buyPacket() {
    // Only a packet has a price, and it goes as the sum.
    if (!view_.costPrice.isEmpty()) {
        order(view_.costFor, view_.costPrice);
    }
}

void ClientEngine::leave() {
    if (view_.mode == ClientView::Mode::Logon || view_.mode == ClientView::Mode::Account) {
        send_(wire::kAuthGoState0);
        // With an invalid time and a mode other than Unlocked, lock records no session end, so no
        // stop message or restart follows leaving the screens.
        lock(options_.ownBlock(), QDateTime());
        changed();
    }
}

void ClientEngine::stopSession() {
    // Only a session ordered on this computer can be stopped from here.
    if (view_.mode == ClientView::Mode::Unlocked && view_.ownSession) {
        send_(wire::kAuthOrderStop3);
    }
}

void ClientEngine::inputHeldElsewhere() {
    // Only while locked, when the held input means the lock is not holding.
    if (!view_.locked()) {
        return;
    }
    qCWarning(lcEngine) << "another program holds the keyboard or the mouse against the lock:"
                           " ending the customer's session";
    send_(wire::assign(wire::kRetInfo) + kInputHeldElsewhere);
    system_.endSession();
}

void ClientEngine::setDesktopReady(bool ready, const QDateTime& now) {
    desktopReady_ = ready;
    // A lock in between cleared unlockWaiting_, so readiness then unlocks nothing.
    if (ready && unlockWaiting_) {
        unlockWaiting_ = false;
        unlock(now);
        changed();
    }
}

void ClientEngine::changed() {
    // The server repeats its state every few seconds; the windows hear only of real changes.
    if (view_ == shown_) {
        return;
    }
    shown_ = view_;
    Q_EMIT viewChanged();
}

}  // namespace zk::cl
