#pragma once

// Values written as the classic procedure text writes them, which the store and the forms show.

#include "datetime/zkdatetime.h"

#include <QString>

namespace zk {

QString FormatProcDateTime(TDateTime value);  // 5 jan 2004 9:7:3
QString FormatProcMoney(double value);        // 12.5, 1E20
QString BoolText(bool value);                 // 1 or 0
QString MonthName(int month);                 // jan ... dec; "oops!" outside 1..12

}  // namespace zk
