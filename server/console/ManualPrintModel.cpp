/*
 * Clamps the requested page count to the dialog's range and prices the current count through
 * printCost with the shared options.
 */
#include "console/ManualPrintModel.h"

#include "base/ValueText.h"
#include "club/SessionFigures.h"

#include <algorithm>

namespace zk {

void ManualPrintModel::setPages(int pages) {
    pages_ = std::clamp(pages, kFewestPages, kMostPages);
}

QString ManualPrintModel::priceText() const {
    return FormatProcMoney(printCost(pages_, options_));
}

}  // namespace zk
