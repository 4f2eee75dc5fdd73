#pragma once

#include "options/Store.h"

#include <QString>

namespace zk {

class Gateway;

// The price of one printed page as stored; 1 when the stored text is no number.
double PrinterPagePrice(Gateway& gateway);

// What the printer page shows and stores: the switch of printer control and the price of a page,
// each stored as soon as it changes, over what the page read of it.
class PrinterPageModel {
public:
    explicit PrinterPageModel(Gateway& gateway) : gateway_(gateway) {}

    // Reads both values from the store.
    void load();
    bool active() const { return active_; }
    double price() const { return price_; }
    // The price as the page's field shows it: the shortest text of the number.
    QString priceText() const;

    void setActive(bool on);
    // A typed price; a text that is no number sets the price to 1.
    void setPriceText(const QString& text);

private:
    Gateway& gateway_;
    ShownTexts shown_;
    bool active_ = false;
    double price_ = 1;
};

}  // namespace zk
