#include "ClientOptions.h"

#include <QSettings>

namespace zk::cl {
namespace {

bool readSwitch(const QString& value, bool* target) {
    if (value != QLatin1String("0") && value != QLatin1String("1")) {
        return false;
    }
    *target = value == QLatin1String("1");
    return true;
}

bool readNumber(const QString& value, int low, int high, int* target) {
    bool ok = false;
    const qlonglong n = value.trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high) {
        return false;
    }
    *target = int(n);
    return true;
}

bool readLetters(const QString& value, QString* target) {
    for (QChar c : value) {
        if (!QStringLiteral("kmtd").contains(c)) {
            return false;
        }
    }
    *target = value;
    return true;
}

bool readTime(const QString& value, QTime* target) {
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
    bool taken = true;
    if (key == QLatin1String("dosessionwithoutserver")) {
        taken = readSwitch(value, &sessionWithoutServer);
    } else if (key == QLatin1String("scompnumber")) {
        computerName = value.left(40);
    } else if (key == QLatin1String("scompstopmessage")) {
        stopMessage = value;
    } else if (key == QLatin1String("scompfreemessage")) {
        freeMessage = value;
    } else if (key == QLatin1String("sdefaultblock")) {
        taken = readLetters(value, &defaultBlock);
    } else if (key == QLatin1String("sautoblock")) {
        taken = readSwitch(value, &autoBlock);
    } else if (key == QLatin1String("nautoblockminuts")) {
        taken = readNumber(value, 0, kMaxMinutes, &autoBlockMinutes);
    } else if (key == QLatin1String("susesounds")) {
        taken = readNumber(value, 0, 2, &sounds);
    } else if (key == QLatin1String("stimestop")) {
        taken = readSwitch(value, &timeStop);
    } else if (key == QLatin1String("timestop")) {
        taken = readTime(value, &timeStopAt);
    } else if (key == QLatin1String("allowcardssupport")) {
        taken = readSwitch(value, &cardsSupport);
    } else if (key == QLatin1String("sautorestartwhenstop")) {
        taken = readSwitch(value, &autoRestart);
    } else if (key == QLatin1String("nautorestartwhenstopsec")) {
        taken = readNumber(value, 0, kMaxSeconds, &autoRestartSeconds);
    } else if (key == QLatin1String("nauthorizesecs")) {
        taken = readNumber(value, 0, kMaxSeconds, &authorizeSeconds);
    } else if (key == QLatin1String("nauthorizednotordersecs")) {
        taken = readNumber(value, 0, kMaxSeconds, &notOrderedSeconds);
    } else {
        return QStringLiteral("unknown option opt.%1 ignored").arg(key.left(60));
    }
    if (taken) {
        accepted_.insert(key, value);
        return QString();
    }
    return QStringLiteral("option opt.%1 cannot be \"%2\": kept as it was")
        .arg(key, value.left(60));
}

QString ClientOptions::ownBlock() const {
    return defaultBlock.isEmpty() ? QStringLiteral("km") : defaultBlock;
}

void ClientOptions::save(QSettings& store) const {
    store.beginGroup(QStringLiteral("options"));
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
            o.apply(key.mid(8), store.value(key).toString());
        }
    }
    return o;
}

}  // namespace zk::cl
