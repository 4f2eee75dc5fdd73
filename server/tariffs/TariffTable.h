#pragma once

#include "tariffs/TTarif.h"

#include <QVector>

namespace zk {

class Gateway;
class ResultSet;
class TConsole;

// The tariffs of the club, loaded after every logon; index 0 is always the built-in repair tariff.
class TariffTable {
public:
    static constexpr int kMaxTariffs = 50;

    // Returns what could not be taken (tariffs or variants past the limits), as event texts.
    QStringList LoadTarifs(Gateway& gateway, TConsole& console);
    void FreeTarifs() { tariffs_.clear(); }

    int count() const { return int(tariffs_.size()); }
    const TTarif& at(int index) const { return tariffs_[index]; }
    // First match in table order; -1 when there is none (the caller decides how fatal it is).
    int indexOfId(int id) const;
    const TTarif* byId(int id) const;

    // For tests and the tariff editor's preview.
    void setTariffs(QVector<TTarif> tariffs) { tariffs_ = std::move(tariffs); }

private:
    QVector<TTarif> tariffs_;
};

TTarif repairTariff();
// "10:00:00" or "10:00" to a fraction of a day; 0 for anything else.
double parseTimeOfDay(const QString& text);
// A tariff (without its variants) and a variant as TarifsSelect and TarifsVariantsSelect give them.
TTarif tariffOfRow(const ResultSet& rows, int row);
TTarifVariants variantOfRow(const ResultSet& rows, int row, int tariffId);

}  // namespace zk
