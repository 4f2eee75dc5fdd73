#pragma once

#include "bench/ClubSeed.h"

#include <QMap>
#include <QObject>
#include <QRandomGenerator>

namespace zk {
class ClientSimulator;
}

namespace zk::clubday {

// Customers at the club computers, played through the simulated computers: where the desk has
// opened the logon screen someone logs on with an account, asks the tariffs, orders a small sum
// and later stops or walks away. What the computers are told decides who can do what next.
class Customers : public QObject {
    Q_OBJECT
public:
    Customers(ClientSimulator& simulator, QVector<CustomerAccount> accounts, quint32 seed,
              QObject* parent = nullptr);

    // One customer does one thing, if any computer lets one.
    void step();
    const QMap<QString, int>& actions() const { return actions_; }

private:
    enum class Screen { Closed, Open, LoggedOn, Ordered };

    void heard(int computer, const QString& message);
    int randomAt(Screen screen);

    ClientSimulator& simulator_;
    QVector<CustomerAccount> accounts_;
    QRandomGenerator random_;
    QMap<int, Screen> screens_;
    QMap<QString, int> actions_;
};

}  // namespace zk::clubday
