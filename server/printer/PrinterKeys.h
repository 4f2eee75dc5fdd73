#pragma once

#include <QString>

namespace zk {

class Gateway;

// The price of one printed page as stored; 1 when the stored text is no number.
double PrinterPagePrice(Gateway& gateway);

}  // namespace zk
