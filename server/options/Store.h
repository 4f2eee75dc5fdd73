#pragma once

#include "options/StoreKeys.h"

#include <QString>

namespace zk {

class Gateway;

// The club's key/value store read and written through its declared keys: a key read for the
// first time is stored with its default, and each type has one way of reading its text.
class Store {
public:
    explicit Store(Gateway& gateway) : gateway_(gateway) {}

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
};

}  // namespace zk
