/*
 * Keeps the start dialog's state. open resets it and chooses the first offer, chooseItem switches
 * between a tariff and a packet, and each edit ends in recompute, which rebuilds the pending
 * session from start_, stop_, the length and the money text. For a tariff, typed money gives the
 * length through TimeForMoney, and a chosen length gives the price through CostOfSpan; a packet
 * fixes both. tick and accept refuse once the computer is busy.
 */
#include "console/CompStartModel.h"

#include "base/zkcommon.h"
#include "club/TClub.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"
#include "tariffs/TariffEngine.h"

namespace zk {

CompStartModel::CompStartModel(TClub& club, const TOptions& options, int computerId)
    : club_(club), options_(options), computerId_(computerId) {}

void CompStartModel::open(TDateTime now) {
    pending_ = TSession{};
    saved_.reset();
    refusal_.clear();
    moneyText_.clear();
    moneyIsInput_ = true;
    lengthSeconds_ = 0;
    current_ = -1;
    computerName_ = ComputerDisplayName(club_.ComputersGetIndex(computerId_));
    postPayEnabled_ = !options_.OnlyPrePayMode;
    postPayTicked_ = !options_.OnlyPrePayMode && options_.PostPayMode;
    moneyEnabled_ = lengthEnabled_ = lengthButtonsEnabled_ = true;
    items_ = OffersOnSale(club_.tariffs(), now);
    if (!items_.isEmpty()) {
        // The first line is chosen before tick, so tick already knows whether the pending session
        // is a packet.
        chooseItem(0, now);
    }
    tick(now);
}

bool CompStartModel::computerTaken() const {
    return club_.ComputersGetIndex(computerId_).busy;
}

bool CompStartModel::tick(TDateTime now) {
    if (computerTaken()) {
        return false;
    }
    // A packet keeps the moment it was chosen; everything else starts now.
    if (!pending_.isPacket()) {
        start_ = now.wholeSecond();
    }
    recompute();
    return true;
}

void CompStartModel::chooseItem(int index, TDateTime now) {
    if (index < 0 || index >= items_.size()) {
        return;
    }
    current_ = index;
    const Item& item = items_[index];
    if (item.isPacket()) {
        choosePacket(item.tariffId, item.packetId, now);
    } else {
        chooseTariff(item.tariffId, now);
    }
}

void CompStartModel::choosePacket(int tariffId, int packetId, TDateTime now) {
    const TTarif& tariff = club_.TarifsGetIndex(tariffId);
    // Only the first packet after a tariff saves the controls. Going from one packet to another
    // must not save the packet's disabled controls over the tariff's.
    if (!saved_) {
        saved_ = SavedState{postPayEnabled_, postPayTicked_, moneyEnabled_, moneyText_};
        postPayTicked_ = false;
        postPayEnabled_ = false;
    }
    pending_.description = PacketName(tariff, packetId);
    pending_.idTarif = tariff.id;
    pending_.whole = packetId;
    pending_.postpay = 0;
    // A packet's stop is the end of its window at the moment it is chosen, and recompute leaves
    // stop_ alone for a packet.
    stop_ = PacketWindowAt(tariff, packetId, now).end;
    start_ = now.wholeSecond();
    lengthSeconds_ = SecondsOf(PacketLength(tariff, packetId));
    const bool vip = club_.ComputersGetIndex(computerId_).vip;
    moneyText_ = zk::moneyText(PacketPrice(tariff, options_, packetId, vip));
    moneyEnabled_ = lengthEnabled_ = lengthButtonsEnabled_ = false;
    recompute();
}

void CompStartModel::chooseTariff(int tariffId, TDateTime now) {
    const TTarif& tariff = club_.TarifsGetIndex(tariffId);
    if (saved_) {
        postPayEnabled_ = saved_->postPayEnabled;
        postPayTicked_ = saved_->postPayTicked;
        moneyEnabled_ = saved_->moneyEnabled;
        moneyText_ = saved_->money;
        saved_.reset();
    }
    // pending_.postpay here is still the previous value: a packet has set it to 0, and otherwise
    // only applyPostPay changes it.
    lengthEnabled_ = lengthButtonsEnabled_ = !pending_.isPostpay();
    pending_.idTarif = tariff.id;
    pending_.whole = 0;
    pending_.description.clear();
    start_ = now.wholeSecond();
    recompute();
}

void CompStartModel::typeMoney(const QString& text) {
    moneyText_ = text;
    moneyIsInput_ = true;
    recompute();
}

void CompStartModel::chooseLength(int minutes) {
    lengthSeconds_ = minutes * 60;
    moneyIsInput_ = false;
    recompute();
}

void CompStartModel::setPostPay(bool ticked) {
    postPayTicked_ = ticked;
    recompute();
}

// Acts only when the box and the pending session disagree, so repeated recomputes keep the typed
// money. Ticking puts in the trust maximum and locks the money and the length buttons, while
// unticking clears the money. Both set moneyIsInput_, so the length then follows from the money.
void CompStartModel::applyPostPay() {
    if (postPayTicked_ && !pending_.isPostpay()) {
        pending_.postpay = 1;
        moneyText_ = QString::number(options_.MaximumTrustPostPay, 'g', 15);
        moneyEnabled_ = lengthButtonsEnabled_ = false;
        moneyIsInput_ = true;
    } else if (!postPayTicked_ && pending_.isPostpay()) {
        pending_.postpay = 0;
        moneyText_.clear();
        moneyEnabled_ = lengthButtonsEnabled_ = true;
        moneyIsInput_ = true;
    }
}

void CompStartModel::recompute() {
    const TComputer& computer = club_.ComputersGetIndex(computerId_);
    pending_.idComp = computer.id;
    pending_.start = start_;
    if (!pending_.isPacket()) {
        // The duration counts in whole minutes, as its picker shows it.
        stop_ = start_ + (lengthSeconds_ / 60) / 1440.0;
        applyPostPay();
    }
    pending_.stop = stop_;
    pending_.idClients = 0;
    const TTarif* tariff = club_.tariffs().byId(pending_.idTarif);
    // A packet, or an id with no tariff, takes the money text as it stands.
    if (pending_.isPacket() || !tariff) {
        pending_.payed = ParseMoney(moneyText_);
    } else if (moneyIsInput_) {
        const bool nothing =
            moneyText_.isEmpty() || moneyText_ == u'0' || moneyText_ == QLatin1String("0.");
        pending_.payed = nothing ? 0.0 : ParseMoney(moneyText_);
        const double length =
            TimeForMoney(*tariff, options_, computer.vip, pending_.payed, pending_.start);
        lengthSeconds_ = SecondsOf(length);
        stop_ = pending_.start + length;
        pending_.stop = stop_;
    } else {
        // The price is rounded by the tariff's roundmoney and then turned into text and parsed
        // back, so payed holds what the field shows.
        const double cost =
            RoundMoney(tariff->roundmoney, 1,
                       CostOfSpan(*tariff, options_, computer.vip, pending_.stop, pending_.start));
        moneyText_ = zk::moneyText(cost);
        pending_.payed = ParseMoney(moneyText_);
    }
    // A new session's current part holds all its money.
    pending_.summa = pending_.payed;
    pending_.started = pending_.start;
}

// tick runs first, so a taken computer is refused before any limit, and the limits check the money
// of this very second.
CompStartModel::Outcome CompStartModel::accept(TDateTime now) {
    refusal_.clear();
    if (!tick(now)) {
        return Outcome::ComputerTaken;
    }
    const double sum = ParseMoney(moneyText_);
    const char* key = nullptr;
    double limit = 0;
    // Below zero means under the minimum and above zero means over the maximum; the notice names
    // that bound with the currency.
    const int breached = StartMoneyLimit(options_, sum);
    if (breached < 0) {
        key = "ErrorCompStart1";
        limit = options_.StartMoneyMinimum;
    } else if (breached > 0) {
        key = "ErrorCompStart2";
        limit = options_.StartMoneyMaximum;
    }
    if (!key) {
        return Outcome::Accepted;
    }
    refusal_ = Translate(key) + u' ' + QString::number(limit, 'g', 15) + u' ' + options_.Currency;
    return Outcome::Refused;
}

}  // namespace zk
