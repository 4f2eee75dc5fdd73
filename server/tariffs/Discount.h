#pragma once

namespace zk {

// An account's discount takes a percentage off the price of its time; the database decides the
// percent (zk_account_discount) and checks every sale with the same two forms, computed with the
// same doubles, so the desk's stops and costs pass its checks exactly.

// What an account with `discount` percent off pays for time whose price is `price`.
double DiscountedPrice(double price, int discount);
// The money at the full price that `money` buys for an account with `discount` percent off: the
// engine then finds the time for it as for any sum. Free time lasts as long as the largest sum
// of money buys.
double MoneyBeforeDiscount(double money, int discount);

}  // namespace zk
