#include "tariffs/Discount.h"

namespace zk {
namespace {

// The most a sum of money may be, as the database keeps money.
constexpr double kLargestSum = 1e9;

}  // namespace

double DiscountedPrice(double price, int discount) {
    if (discount == 0) {
        return price;
    }
    return price * double(100 - discount) / 100.0;
}

double MoneyBeforeDiscount(double money, int discount) {
    if (discount == 0) {
        return money;
    }
    if (discount >= 100) {
        return kLargestSum;
    }
    return money * 100.0 / double(100 - discount);
}

}  // namespace zk
