/*
 * Checks and stores the options the server sends to the client. apply picks a reader by key, and
 * the reader changes its field only when the value passes. Each accepted raw value is recorded by
 * key in accepted_, which save writes under the "options" group. load replays the stored values
 * through apply. apply returns an empty string when a value is taken, and otherwise a message,
 * leaving the field as it was.
 */
#include "core/ClientOptions.h"

#include "protocol/Wire.h"

#include <QSettings>

namespace zk::cl {
namespace {

bool readSwitch(const QString& value, bool* target) {
    // Only exactly "0" or "1": "true" or " 1" are refused.
    if (value != QLatin1String("0") && value != QLatin1String("1")) {
        return false;
    }
    *target = value == QLatin1String("1");
    return true;
}

bool readNumber(const QString& value, int low, int high, int* target) {
    bool ok = false;
    // Trimmed and read as 64 bits, so " 15 " gives 15, and a huge number fails the inclusive range
    // check rather than overflowing an int.
    const qlonglong n = value.trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high) {
        return false;
    }
    *target = int(n);
    return true;
}

bool readLetters(const QString& value, QString* target) {
    // An empty value passes, and ownBlock then gives "km".
    for (QChar c : value) {
        if (!QStringLiteral("kmtd").contains(c)) {
            return false;
        }
    }
    *target = value;
    return true;
}

bool readTime(const QString& value, QTime* target) {
    // The seconds form is tried first; "7:30" gives 07:30:00 and "7:30:15" keeps its seconds.
    for (const QString& format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime t = QTime::fromString(value.trimmed(), format);
        if (t.isValid()) {
            *target = t;
            return true;
        }
    }
    return false;
}

}  // namespace

QString ClientOptions::apply(const QString& key, const QString& value) {
    namespace option = wire::option;
    bool taken = true;
    if (key == option::kSessionWithoutServer) {
        taken = readSwitch(value, &sessionWithoutServer);
    } else if (key == option::kComputerNumber) {
        // Always taken, cut to 40 characters.
        computerName = value.left(40);
    } else if (key == option::kTimeUpText) {
        stopMessage = value;
    } else if (key == option::kComputerFreeText) {
        freeMessage = value;
    } else if (key == option::kDefaultBlock) {
        taken = readLetters(value, &defaultBlock);
    } else if (key == option::kAutoBlock) {
        taken = readSwitch(value, &autoBlock);
    } else if (key == option::kAutoBlockMinutes) {
        taken = readNumber(value, 0, kMaxMinutes, &autoBlockMinutes);
    } else if (key == option::kUseSounds) {
        taken = readNumber(value, 0, 2, &sounds);
    } else if (key == option::kTimeStopOn) {
        taken = readSwitch(value, &timeStop);
    } else if (key == option::kTimeStop) {
        taken = readTime(value, &timeStopAt);
    } else if (key == option::kCardsSupport) {
        taken = readSwitch(value, &cardsSupport);
    } else if (key == option::kAutoRestart) {
        taken = readSwitch(value, &autoRestart);
    } else if (key == option::kAutoRestartSeconds) {
        taken = readNumber(value, 0, kMaxSeconds, &autoRestartSeconds);
    } else if (key == option::kAuthorizeSeconds) {
        taken = readNumber(value, 0, kMaxSeconds, &authorizeSeconds);
    } else if (key == option::kAuthorizedNotOrderSeconds) {
        taken = readNumber(value, 0, kMaxSeconds, &notOrderedSeconds);
    } else {
        // An unknown key returns before accepted_, so it is never saved.
        return QStringLiteral("unknown option %1%2 ignored").arg(wire::kOptionPrefix, key.left(60));
    }
    if (taken) {
        // The latest value of a key replaces the one before it.
        accepted_.insert(key, value);
        return QString();
    }
    return QStringLiteral("option %1%2 cannot be \"%3\": kept as it was")
        .arg(wire::kOptionPrefix, key, value.left(60));
}

QString ClientOptions::ownBlock() const {
    return defaultBlock.isEmpty() ? QStringLiteral("km") : defaultBlock;
}

void ClientOptions::save(QSettings& store) const {
    store.beginGroup(QStringLiteral("options"));
    // The raw values that were accepted are written rather than the fields, so options the server
    // never sent stay at their defaults on the next start.
    for (auto it = accepted_.cbegin(); it != accepted_.cend(); ++it) {
        store.setValue(it.key(), it.value());
    }
    store.endGroup();
}

ClientOptions ClientOptions::load(const QSettings& store) {
    // Replayed through apply(), so a hand-edited state file meets the same checks as the server.
    ClientOptions o;
    for (const QString& key : store.allKeys()) {
        if (key.startsWith(QLatin1String("options/"))) {
            // "options/" is eight characters. The messages for refused values are dropped here,
            // and keys outside the group are ignored.
            o.apply(key.mid(8), store.value(key).toString());
        }
    }
    return o;
}

}  // namespace zk::cl
