/*
 * Plays customers at the simulated computers. Each message the desk sends a computer updates that
 * computer's screen state, and step() picks one action that suits the states seen so far. The
 * number of actions taken is counted per kind for the final table.
 */
#include "bench/Customers.h"

#include "protocol/Wire.h"
#include "zkclientsim/ClientSimulator.h"

namespace zk::clubday {

Customers::Customers(ClientSimulator& simulator, QVector<CustomerAccount> accounts, quint32 seed,
                     QObject* parent)
    : QObject(parent), simulator_(simulator), accounts_(std::move(accounts)), random_(seed) {
    // States come only from the desk's messages, so a computer never heard from is never chosen.
    connect(&simulator_, &ClientSimulator::messageReceived, this, &Customers::heard);
}

// Tested in the order 1, 2, 3, 0; a message matching none leaves the computer's state as it was.
void Customers::heard(int computer, const QString& message) {
    // The desk tells each computer which state its logon screen is in.
    if (message.contains(wire::kAuthGoState1)) {
        screens_[computer] = Screen::Open;
    } else if (message.contains(wire::kAuthGoState2)) {
        screens_[computer] = Screen::LoggedOn;
    } else if (message.contains(wire::kAuthGoState3)) {
        screens_[computer] = Screen::Ordered;
    } else if (message.contains(wire::kAuthGoState0)) {
        screens_[computer] = Screen::Closed;
    }
}

int Customers::randomAt(Screen screen) {
    QVector<int> computers;
    for (auto it = screens_.cbegin(); it != screens_.cend(); ++it) {
        if (it.value() == screen) {
            computers << it.key();
        }
    }
    // Returns 0 when no computer is in that state; step() reads 0 as "none".
    return computers.isEmpty() ? 0 : computers[int(random_.bounded(qsizetype(computers.size())))];
}

void Customers::step() {
    // If the roll is 0–39 and a screen is open, a customer logs on; up to 74, a logged-on customer
    // acts; up to 89, an ordered one stops; otherwise someone leaves. A branch whose state has no
    // computer falls through, so a roll of 20 with no open screen goes to a logged-on computer
    // instead.
    const int roll = int(random_.bounded(100));
    const int open = randomAt(Screen::Open);
    const int loggedOn = randomAt(Screen::LoggedOn);
    const int ordered = randomAt(Screen::Ordered);
    if (open && roll < 40) {
        const CustomerAccount& account =
            accounts_[int(random_.bounded(qsizetype(accounts_.size())))];
        // Now and then a customer mistypes the password.
        const bool mistyped = random_.bounded(10) == 0;
        // A mistyped password is the right one with a '0' appended.
        simulator_.logOn(open, account.name, mistyped ? account.password + u'0' : account.password);
        ++actions_[mistyped ? QStringLiteral("logon-mistyped") : QStringLiteral("logon")];
    } else if (loggedOn && roll < 75) {
        if (random_.bounded(3) == 0) {
            simulator_.askTariffs(loggedOn);
            ++actions_[QStringLiteral("tariffs")];
        } else {
            // Orders sums of 1 to 3, since the upper bound is exclusive.
            simulator_.order(loggedOn, ClubSeed::tariffName(),
                             QString::number(random_.bounded(1, 4)));
            ++actions_[QStringLiteral("order")];
        }
    } else if (ordered && roll < 90) {
        simulator_.stop(ordered);
        ++actions_[QStringLiteral("stop")];
    } else if (loggedOn) {
        simulator_.leave(loggedOn);
        ++actions_[QStringLiteral("leave")];
    }
}

}  // namespace zk::clubday
