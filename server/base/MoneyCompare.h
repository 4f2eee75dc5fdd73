#pragma once

namespace zk {

// Sums of money compared in whole hundredths of a cent, so that the last binary digits of a sum
// (1000.0000000000001 for 1000) never decide whether money pays for something.
int compareMoney(double a, double b);

inline bool moneyCovers(double money, double cost) {
    return compareMoney(cost, money) <= 0;
}

}  // namespace zk
