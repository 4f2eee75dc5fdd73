#pragma once

#include "club/TSession.h"
#include "tariffs/TariffOffers.h"

#include <QString>
#include <QVector>
#include <optional>

namespace zk {

class TClub;
struct TOptions;

// What the start dialog decides, without its widgets: the tariffs and packets on sale, sum or
// duration, post-pay, the start and stop shown, the price, the limits, and which controls the
// operator may use. The dialog forwards every edit here and shows the result.
class CompStartModel {
public:
    // One line of the tariff list: a tariff, or one of its packets on sale now.
    using Item = TariffOffer;

    enum class Outcome { Accepted, Refused, ComputerTaken };

    CompStartModel(TClub& club, const TOptions& options, int computerId);

    // The dialog opened: everything back to its first state, the first line chosen.
    void open(TDateTime now);
    // The one-second refresh. False when the computer has been taken meanwhile (the dialog
    // then closes as Cancel).
    bool tick(TDateTime now);
    void chooseItem(int index, TDateTime now);
    // The operator typed a sum (already cleaned by the money-typing rule).
    void typeMoney(const QString& text);
    // The operator set a duration, in whole minutes.
    void chooseLength(int minutes);
    void setPostPay(bool ticked);
    // OK pressed: accepted, refused with the message to show, or the computer was taken.
    Outcome accept(TDateTime now);

    const QVector<Item>& items() const { return items_; }
    int currentItem() const { return current_; }
    const QString& computerName() const { return computerName_; }
    TDateTime start() const { return start_; }
    TDateTime stop() const { return stop_; }
    int lengthSeconds() const { return lengthSeconds_; }
    const QString& moneyText() const { return moneyText_; }
    const QString& refusal() const { return refusal_; }

    bool postPayTicked() const { return postPayTicked_; }
    bool postPayEnabled() const { return postPayEnabled_; }
    bool moneyEnabled() const { return moneyEnabled_; }
    bool lengthEnabled() const { return lengthEnabled_; }
    bool lengthButtonsEnabled() const { return lengthButtonsEnabled_; }
    bool okEnabled() const { return lengthSeconds_ / 60 != 0; }

    // The session as set up so far; what the start writes after OK.
    const TSession& pending() const { return pending_; }

private:
    void choosePacket(int tariffId, int packetId, TDateTime now);
    void chooseTariff(int tariffId, TDateTime now);
    void recompute();
    void applyPostPay();
    bool computerTaken() const;

    TClub& club_;
    const TOptions& options_;
    int computerId_;
    QString computerName_;
    QVector<Item> items_;
    int current_ = -1;
    TSession pending_;
    TDateTime start_;
    TDateTime stop_;
    int lengthSeconds_ = 0;
    QString moneyText_;
    bool moneyIsInput_ = true;
    bool postPayTicked_ = false;
    bool postPayEnabled_ = true;
    bool moneyEnabled_ = true;
    bool lengthEnabled_ = true;
    bool lengthButtonsEnabled_ = true;
    QString refusal_;
    // What a chosen packet put aside, given back when a tariff is chosen again.
    struct SavedState {
        bool postPayEnabled;
        bool postPayTicked;
        bool moneyEnabled;
        QString money;
    };
    std::optional<SavedState> saved_;
};

}  // namespace zk
