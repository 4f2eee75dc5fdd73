/*
 * Scales by 10000 and rounds to the nearest integer, so 1000.0000000000001 and 1000 compare equal;
 * returns -1, 0 or 1.
 */
#include "base/MoneyCompare.h"

#include <cmath>

namespace zk {

int compareMoney(double a, double b) {
    const long long x = std::llround(a * 10000);
    const long long y = std::llround(b * 10000);
    return (x > y) - (x < y);
}

}  // namespace zk
