#include "options/Store.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/TOptions.h"

namespace zk {

QString Store::text(const store::KeyText& key) {
    return gateway_.ReadStoreValue(key.name, key.defaultText);
}

int Store::read(const store::Key<int>& key) {
    return integerOr(text(key), integerOr(key.defaultText, 0));
}

double Store::read(const store::Key<double>& key) {
    return ParseMoney(text(key));
}

bool Store::read(const store::Key<bool>& key) {
    return text(key) == u'1';
}

quint32 Store::read(const store::Key<store::Counter>& key) {
    return lowBitsOfInteger(text(key), key.name.data());
}

double Store::read(const store::Key<store::TimeOfDay>& key) {
    return timeOfDayOr0(text(key));
}

void Store::write(const store::KeyText& key, const QString& text) {
    gateway_.WriteStoreValue(key.name, text);
}

void Store::write(const store::Key<bool>& key, bool on) {
    write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void Store::write(const store::Key<int>& key, int value) {
    write(key, QString::number(value));
}

}  // namespace zk
