#pragma once

#include "datetime/zkdatetime.h"

#include <QString>
#include <QVector>

#include <optional>

namespace zk {

class TariffTable;
struct TTarif;

// One line of what is on sale: a tariff sold by the sum, or one of its packets sold whole.
struct TariffOffer {
    QString text;
    int tariffId = 0;
    int packetId = 0;  // 0: the tariff itself

    bool isPacket() const { return packetId != 0; }
};

// How a packet reads in the lists: "Day-night packet".
QString PacketOfferText(const TTarif& tariff, const QString& packetName);

// The tariffs in the table's order, repair tariff 0 left out, each followed by its packets on
// sale at `moment`: the list of the desk's start dialog and of the club computers.
QVector<TariffOffer> OffersOnSale(const TariffTable& tariffs, TDateTime moment);

// The first packet whose line reads `text`, whether on sale at this hour or not.
std::optional<TariffOffer> PacketOffer(const TariffTable& tariffs, const QString& text);

}  // namespace zk
