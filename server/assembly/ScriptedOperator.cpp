/*
 * Plays the desk at random. A timer calls act every actionMs; act rolls 0–99 and picks one action
 * by weight, and an optional second timer closes the shift. Every action runs through attempt,
 * which clears what_, lets the action name itself there, and counts the result in done_ by kind,
 * in refused_ by SQLSTATE, or in lost_. Actions pick computers at random from the club's table and
 * go through the same dialog models and SessionCommands the windows use. All choices come from one
 * generator seeded at construction, so a seed started on the same club state repeats them.
 */
#include "assembly/ScriptedOperator.h"

#include "assembly/ClubServer.h"
#include "assembly/HeadlessLog.h"
#include "base/ValueText.h"
#include "club/SessionFigures.h"
#include "console/CompStartModel.h"
#include "console/SidelineSaleModel.h"
#include "shift/ShiftReportModel.h"

namespace zk {

namespace {

// Writes the map as "key=n" pairs joined by blanks, in key order: {add:2, start:5} gives "add=2
// start=5", and an empty map gives an empty string.
QString countsText(const QMap<QString, int>& counts) {
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << it.key() + u'=' + QString::number(it.value());
    }
    return parts.join(u' ');
}

}  // namespace

ScriptedOperator::ScriptedOperator(ClubServer& server, quint32 seed, Pace pace, QObject* parent)
    : QObject(parent), server_(server), random_(seed), pace_(pace) {
    // The timers are set up here, but nothing fires until start().
    actionTimer_.setInterval(pace_.actionMs);
    connect(&actionTimer_, &QTimer::timeout, this, &ScriptedOperator::act);
    shiftTimer_.setInterval(pace_.shiftCloseMs);
    connect(&shiftTimer_, &QTimer::timeout, this, &ScriptedOperator::closeShift);
}

void ScriptedOperator::start() {
    actionTimer_.start();
    // A shiftCloseMs of 0 leaves the shift timer configured but never started.
    if (pace_.shiftCloseMs > 0) {
        shiftTimer_.start();
    }
}

void ScriptedOperator::stop() {
    actionTimer_.stop();
    shiftTimer_.stop();
}

QString ScriptedOperator::summary() const {
    int done = 0;
    int refused = 0;
    for (int n : done_) {
        done += n;
    }
    for (int n : refused_) {
        refused += n;
    }
    return QStringLiteral("did %1 (%2) refused %3 (%4) lost %5")
        .arg(done)
        .arg(countsText(done_))
        .arg(refused)
        .arg(countsText(refused_))
        .arg(lost_);
}

void ScriptedOperator::act() {
    // Weighted as a busy evening goes: mostly sales of time, now and then everything else.
    const int roll = bounded(0, 99);
    if (roll < 30) {
        attempt(QStringLiteral("start"), [this] { return startSession(); });
    } else if (roll < 42) {
        attempt(QStringLiteral("add"), [this] { return addMoney(); });
    } else if (roll < 54) {
        attempt(QStringLiteral("stop"), [this] { return stopSession(); });
    } else if (roll < 62) {
        attempt(QStringLiteral("move"), [this] { return moveSession(); });
    } else if (roll < 70) {
        attempt(QStringLiteral("print"), [this] { return manualPrint(); });
    } else if (roll < 76) {
        attempt(QStringLiteral("freeminute"), [this] { return freeMinute(); });
    } else if (roll < 88) {
        attempt(QStringLiteral("goods"), [this] { return sellGoods(); });
    } else {
        attempt(QStringLiteral("logonscreen"), [this] { return openLogon(); });
    }
}

void ScriptedOperator::attempt(const QString& kind, const std::function<bool()>& action) {
    // Cleared so that text from an earlier attempt never labels this one; an action that throws
    // before naming itself is logged with an empty text.
    what_.clear();
    try {
        // False means the club offered nothing to do: it is not counted, not logged, and the club
        // is not reloaded.
        if (!action()) {
            return;
        }
        ++done_[kind];
        logLine("did", what_);
        return;
    } catch (const DbError& error) {
        // Returns without the reload below; the connection is gone.
        if (error.kind() == DbError::Kind::ConnectionLost) {
            // Not a refusal: the core reports the loss and the program ends.
            ++lost_;
            logErrorLine("lost", what_ + QStringLiteral(": ") + error.message());
            return;
        }
        ++refused_[error.sqlState()];
        logLine("refused",
                error.sqlState() + u' ' + what_ + QStringLiteral(": ") + error.message());
    } catch (const std::exception& error) {
        // Any other std::exception is counted under the single key "client".
        ++refused_[QStringLiteral("client")];
        logLine("refused", QStringLiteral("client ") + what_ + QStringLiteral(": ") +
                               QString::fromUtf8(error.what()));
    }
    // The screen may show what the refused change would have made: read the club again, as
    // the desk does after an error box.
    server_.core().runAction(Action::evLoadSessions);
}

// Busy computers without a session are skipped; guestOnly keeps only money sessions with idClients
// 0 that are not post-paid. bounded is inclusive at both ends, so every candidate has an equal
// chance.
TComputer* ScriptedOperator::randomComputer(bool busy, bool guestOnly) {
    ComputerTable& computers = server_.club().computers();
    QVector<TComputer*> candidates;
    for (int i = 0; i < computers.count(); ++i) {
        TComputer& c = computers.at(i);
        if (c.busy != busy || (busy && !c.session)) {
            continue;
        }
        if (guestOnly &&
            (c.session->idClients != 0 || !c.session->isMoney() || c.session->isPostpay())) {
            continue;
        }
        candidates << &c;
    }
    if (candidates.isEmpty()) {
        return nullptr;
    }
    return candidates[bounded(0, int(candidates.size()) - 1)];
}

bool ScriptedOperator::startSession() {
    TComputer* computer = randomComputer(false);
    if (!computer) {
        return false;
    }
    ZKServerCore& core = server_.core();
    CompStartModel model(server_.club(), core.options(), computer->id);
    const TDateTime now = core.gateway().ServerNow();
    model.open(now);
    // A computer with no items to offer counts as nothing to do.
    if (model.items().isEmpty()) {
        return false;
    }
    model.chooseItem(bounded(0, int(model.items().size()) - 1), now);
    const CompStartModel::Item& item = model.items()[model.currentItem()];
    QString how = item.text;
    // An item with packetId 0 also needs a way to pay. Of the ten values of kind, 0 gives post-pay
    // when the model allows it, otherwise a sum; 1–5 give a sum of 1–3; 6–9 give a length of 1–3
    // minutes.
    if (item.packetId == 0) {
        // Now and then a guest who pays afterwards; mostly a sum or a length paid up front.
        const int kind = bounded(0, 9);
        if (kind == 0 && model.postPayEnabled()) {
            model.setPostPay(true);
            how += QStringLiteral(" post-paid");
        } else if (kind < 6) {
            const int sum = bounded(1, 3);
            model.typeMoney(QString::number(sum));
            how += QStringLiteral(" sum ") + QString::number(sum);
        } else {
            const int minutes = bounded(1, 3);
            model.chooseLength(minutes);
            how += QStringLiteral(" %1 min").arg(minutes);
        }
    }
    // Named before accept, so an exception thrown from here on is logged with this text.
    what_ = QStringLiteral("start computer %1 %2").arg(computer->number).arg(how);
    const CompStartModel::Outcome outcome = model.accept(now);
    // A computer taken in the meantime counts as nothing to do.
    if (outcome == CompStartModel::Outcome::ComputerTaken) {
        return false;
    }
    // A refusal by the dialog still counts as done, with the reason added; an empty refusal reads
    // "no time".
    if (outcome == CompStartModel::Outcome::Refused || !model.okEnabled()) {
        what_ += QStringLiteral(" declined by the dialog: ") +
                 (model.refusal().isEmpty() ? QStringLiteral("no time") : model.refusal());
        return true;
    }
    // Only a model that accepted reaches the command.
    server_.commands().start(model.pending());
    return true;
}

bool ScriptedOperator::addMoney() {
    // Money is added only to a guest's prepaid money session.
    TComputer* computer = randomComputer(true, true);
    if (!computer) {
        return false;
    }
    const int sum = bounded(1, 3);
    what_ = QStringLiteral("add %1 on computer %2").arg(sum).arg(computer->number);
    server_.commands().addMoney(*computer, sum);
    return true;
}

bool ScriptedOperator::stopSession() {
    TComputer* computer = randomComputer(true);
    if (!computer) {
        return false;
    }
    what_ = QStringLiteral("stop computer %1").arg(computer->number);
    server_.commands().stop(*computer);
    return true;
}

bool ScriptedOperator::moveSession() {
    TComputer* from = randomComputer(true);
    if (!from) {
        return false;
    }
    ComputerTable& computers = server_.club().computers();
    // The target is any computer, busy or free. A busy target is logged as a swap, and the same
    // computer as the source counts as nothing to do.
    TComputer& to = computers.at(bounded(0, computers.count() - 1));
    if (to.id == from->id) {
        return false;
    }
    what_ = QStringLiteral("%1 computer %2 and %3")
                .arg(to.busy ? QStringLiteral("swap") : QStringLiteral("move"))
                .arg(from->number)
                .arg(to.number);
    server_.commands().move(from->id, to.id);
    return true;
}

bool ScriptedOperator::manualPrint() {
    TComputer* computer = randomComputer(true);
    // Busy computers in a repair session are treated as nothing to do.
    if (!computer || computer->session->isRepair()) {
        return false;
    }
    const int pages = bounded(1, 3);
    what_ = QStringLiteral("print %1 pages on computer %2").arg(pages).arg(computer->number);
    server_.commands().manualPrint(*computer, pages);
    return true;
}

bool ScriptedOperator::freeMinute() {
    TComputer* computer = randomComputer(false);
    if (!computer) {
        return false;
    }
    what_ = QStringLiteral("free minute on computer %1").arg(computer->number);
    server_.commands().freeMinute(*computer);
    return true;
}

bool ScriptedOperator::sellGoods() {
    ZKServerCore& core = server_.core();
    SidelineSaleModel model(core.sideline().items(), core.options().Currency);
    model.setFilter(QString());
    if (model.rows().isEmpty()) {
        return false;
    }
    // Only reached with at least one row, so the range 0..size-1 is never empty.
    model.choose(bounded(0, int(model.rows().size()) - 1));
    model.setQuantity(bounded(1, 3));
    what_ = QStringLiteral("sell %1 x %2")
                .arg(model.quantity())
                .arg(model.rows()[model.chosenRow()].name);
    model.sell(core.gateway(), core.sideline(), core.console());
    return true;
}

bool ScriptedOperator::openLogon() {
    QVector<int> ids;
    QStringList numbers;
    // Three draws with repeats dropped, so one to three computers, or none when no computer is
    // free.
    for (int i = 0; i < 3; ++i) {
        if (TComputer* computer = randomComputer(false); computer && !ids.contains(computer->id)) {
            ids << computer->id;
            numbers << QString::number(computer->number);
        }
    }
    if (ids.isEmpty()) {
        return false;
    }
    what_ = QStringLiteral("open the logon screen on computers ") + numbers.join(u',');
    server_.authorization().allowLogon(ids);
    return true;
}

void ScriptedOperator::closeShift() {
    // A fresh model on every timeout; when it may not close, the timeout is skipped and not
    // counted.
    ShiftReportModel model(server_.core(), server_.club());
    if (!model.mayClose()) {
        return;
    }
    // The model is captured by reference, which holds because attempt runs the lambda before
    // returning.
    attempt(QStringLiteral("close"), [this, &model] {
        const ShiftFigures figures = model.figures();
        // what_ is built in two steps, so a close that throws still names the shift's start.
        what_ = QStringLiteral("close the shift from ") + FormatProcDateTime(figures.start);
        const double total = model.close(figures.start, QStringLiteral("club day"));
        what_ += QStringLiteral(" with ") + moneyText(total);
        return true;
    });
}

}  // namespace zk
