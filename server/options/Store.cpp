/*
 * Turns declared store keys into typed values over Gateway's ReadStoreValue and WriteStoreValue.
 * Every typed read goes through text and every typed write through the text write, and only those
 * two touch the shown map.
 */
#include "options/Store.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/TOptions.h"

#include <stdexcept>

namespace zk {

QString Store::text(const store::KeyText& key) {
    const QString stored = gateway_.ReadStoreValue(key.name, key.defaultText);
    if (shown_) {
        shown_->insert(key.name, stored);
    }
    return stored;
}

int Store::read(const store::Key<int>& key) {
    // The fallback is itself parsed from the key's default text, and becomes 0 if even that is no
    // whole number.
    return integerOr(text(key), integerOr(key.defaultText, 0));
}

double Store::read(const store::Key<double>& key) {
    return ParseMoney(text(key));
}

bool Store::read(const store::Key<bool>& key) {
    // Only the exact text "1" is on; "true", " 1" or "01" all read as off.
    return text(key) == u'1';
}

quint32 Store::read(const store::Key<store::Counter>& key) {
    return lowBitsOfInteger(text(key), key.name.data());
}

double Store::read(const store::Key<store::TimeOfDay>& key) {
    return timeOfDayOr0(text(key));
}

void Store::write(const store::KeyText& key, const QString& text) {
    if (!shown_) {
        gateway_.WriteStoreValue(key.name, text);
        return;
    }
    const auto shown = shown_->constFind(key.name);
    if (shown == shown_->cend()) {
        // A key missing from the map was never read through it, so there is no shown text to write
        // over.
        throw std::logic_error("a page writes the key " + QString(key.name).toStdString() +
                               ", which it never read");
    }
    // Skipping unchanged text means a field the page left alone never fails because another
    // station changed that key meanwhile.
    if (text == *shown) {
        return;
    }
    gateway_.WriteStoreValue(key.name, text, *shown);
    // Recording the new text lets a second save from the same page write over its own value rather
    // than being refused.
    shown_->insert(key.name, text);
}

void Store::write(const store::Key<bool>& key, bool on) {
    write(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void Store::write(const store::Key<int>& key, int value) {
    write(key, QString::number(value));
}

}  // namespace zk
