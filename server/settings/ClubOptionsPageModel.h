#pragma once

#include "options/Store.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace zk {

class Gateway;
struct TOptions;
struct ToptClientType;

// The club options the settings page edits, each stored under its own key as soon as it is
// left, over the value the page showed. The running server reads them again at its next load
// of the club options.
class ClubOptionsPageModel {
public:
    enum class Kind { Text, Whole, Money, YesNo, PayMode, Address };
    struct Row {
        store::KeyText key;
        QString name;   // shown, in the current language
        QString value;  // as shown
        Kind kind;
    };

    explicit ClubOptionsPageModel(Gateway& gateway) : gateway_(gateway) {}

    // Loads the options into the running server's records and shows them (the rows are empty
    // without a connection).
    void reread(TOptions& options, ToptClientType& client);
    const QVector<Row>& rows() const { return rows_; }
    // The texts a pick-list row offers; empty for a typed one.
    QStringList choices(int row) const;
    QString help(int row) const;
    // The text stored for what was typed in a row: switches become 1 or 0, the long repair and
    // the VIP surcharge are kept in their range. A sum that is no number throws
    // std::invalid_argument with a text for the manager.
    QString storedValue(int row, const QString& typed) const;
    // Stores it; DbError when the database refuses, ChangedMeanwhile when the key no longer
    // holds what the page read.
    void store(int row, const QString& typed);

private:
    Gateway& gateway_;
    QVector<Row> rows_;
    ShownTexts shown_;
};

}  // namespace zk
