/*
 * Builds the lists of what is on sale from a TariffTable. OffersOnSale walks the tariffs from
 * index 1 on. PacketOffer maps a line's text back to the tariff and packet ids. Both go through
 * PacketOfferText, so changing its format changes both sides at once.
 */
#include "tariffs/TariffOffers.h"

#include "tariffs/TariffEngine.h"
#include "tariffs/TariffTable.h"

namespace zk {

QString PacketOfferText(const TTarif& tariff, const QString& packetName) {
    return tariff.name + u'-' + packetName;
}

QVector<TariffOffer> OffersOnSale(const TariffTable& tariffs, TDateTime moment) {
    QVector<TariffOffer> offers;
    for (int i = 1; i < tariffs.count(); ++i) {
        const TTarif& t = tariffs.at(i);
        offers.append({t.name, t.id, 0});
        for (const TTarifVariants& v : t.variants) {
            if (PacketOnSale(v, moment)) {
                offers.append({PacketOfferText(t, v.name), t.id, v.id});
            }
        }
    }
    return offers;
}

std::optional<TariffOffer> PacketOffer(const TariffTable& tariffs, const QString& text) {
    for (int i = 1; i < tariffs.count(); ++i) {
        const TTarif& t = tariffs.at(i);
        for (const TTarifVariants& v : t.variants) {
            // When two tariff and packet names join to the same text, the first packet in table
            // order wins and the other can never be found by text.
            if (v.ispacket && PacketOfferText(t, v.name) == text) {
                return TariffOffer{text, t.id, v.id};
            }
        }
    }
    return std::nullopt;
}

}  // namespace zk
