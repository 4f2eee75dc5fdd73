#pragma once

#include <QString>

namespace zk {

class Gateway;

// The store keys of printer control.
inline const QString kPrintersActiveKey = QStringLiteral("printers\\active");
inline const QString kPrinterPriceKey = QStringLiteral("printers\\DefaultPrinter");
inline const QString kPrinterScanIdKey = QStringLiteral("PrinterScanId");

// The price of one printed page as stored; 1 when the stored text is no number.
double PrinterPagePrice(Gateway& gateway);

}  // namespace zk
