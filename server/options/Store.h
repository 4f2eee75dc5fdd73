#pragma once

#include "options/StoreKeys.h"

#include <QHash>
#include <QString>

namespace zk {

class Gateway;

// The texts a page read of the store's keys, each as it showed it.
using ShownTexts = QHash<QString, QString>;

// The club's key/value store read and written through its declared keys: a key read for the
// first time is stored with its default, and each type has one way of reading its text.
//
// A Store over a page's ShownTexts keeps the text of every key it reads there, and writes a key
// only when its text is no longer the one shown, over that text: the database refuses the write
// (DbError::Kind::ChangedMeanwhile) once the key holds another, so a page never writes over a
// change it did not show (nor a key it did not read: std::logic_error). Without them a write
// goes over whatever the key holds.
class Store {
public:
    explicit Store(Gateway& gateway, ShownTexts* shown = nullptr)
        : gateway_(gateway), shown_(shown) {}

    QString text(const store::KeyText& key);
    QString read(const store::Key<QString>& key) { return text(key); }
    // The default's number when the stored text is no whole number.
    int read(const store::Key<int>& key);
    // 0 when the stored text is no number.
    double read(const store::Key<double>& key);
    // "1" is on, anything else off.
    bool read(const store::Key<bool>& key);
    // The low 32 bits; std::invalid_argument when the stored text is no number.
    quint32 read(const store::Key<store::Counter>& key);
    // A fraction of a day; 0:00 when the text is no time.
    double read(const store::Key<store::TimeOfDay>& key);

    void write(const store::KeyText& key, const QString& text);
    void write(const store::Key<bool>& key, bool on);
    void write(const store::Key<int>& key, int value);

private:
    Gateway& gateway_;
    ShownTexts* shown_;
};

}  // namespace zk
