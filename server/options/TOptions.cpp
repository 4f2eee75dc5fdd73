#include "options/TOptions.h"

#include "base/MoneyCompare.h"
#include "base/zkcommon.h"
#include "gateway/Gateway.h"

#include <QTime>

#include <algorithm>

namespace zk {
namespace {

bool isOne(const QString& text) {
    return text == u'1';
}

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads one key; the default is what a fresh store gets.
class StoreReader {
public:
    explicit StoreReader(Gateway& gateway) : gateway_(gateway) {}
    QString text(const char* key, const char* defaultText) {
        return gateway_.ReadStoreValue(QLatin1String(key), QString::fromUtf8(defaultText));
    }
    int integer(const char* key, const char* defaultText, int fallback) {
        return integerOr(text(key, defaultText), fallback);
    }
    double money(const char* key, const char* defaultText) {
        return ParseMoney(text(key, defaultText));
    }
    bool boolean(const char* key, const char* defaultText) { return isOne(text(key, defaultText)); }

private:
    Gateway& gateway_;
};

}  // namespace

QString ToptClientType::blockMode() const {
    const QString letters = blockLetters();
    return letters.isEmpty() ? QStringLiteral("km") : letters;
}

QString ToptClientType::blockLetters() const {
    QString mode;
    if (sBlockKeyboard) {
        mode += u'k';
    }
    if (sBlockMouse) {
        mode += u'm';
    }
    if (sBlockTasks) {
        mode += u't';
    }
    if (sBlockDisplay) {
        mode += u'd';
    }
    return mode;
}

double timeOfDayOr0(const QString& text) {
    for (const char* format : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid()) {
            return t.msecsSinceStartOfDay() / 86400000.0;
        }
    }
    return 0.0;
}

void LoadOptions(Gateway& gateway, TOptions& o, ToptClientType& client) {
    if (!gateway.IsConnected()) {
        return;
    }
    StoreReader store(gateway);
    o.VIPk = store.integer("VIPk", "0", 0);
    o.MinutsForLongRepair = store.integer("MinutsForLongRepair", "360", 0);
    o.AddMoneyMaximum = store.money("AddMoneyMaximum", "100");
    o.AddMoneyMinimum = store.money("AddMoneyMinimum", "1");
    o.StartMoneyMinimum = store.money("StartMoneyMinimum", "5");
    o.StartMoneyMaximum = store.money("StartMoneyMaximum", "200");
    o.ClubName = store.text("ClubName", "Your Computers Club");
    o.Currency = store.text("Currency", "$");
    o.MaximumTrustPostPay = store.money("MaximumTrustPostPay", "200");
    o.PostPayMode = store.boolean("PostPayMode", "0");
    o.OnlyPrePayMode = store.boolean("OnlyPrePayMode", "0");
    o.EnableChangeForPackets = store.boolean("EnableChangeForPackets", "0");
    o.DefaultPrinterPrice = store.money("printers\\DefaultPrinter", "3");
    o.TrafficByteInMB =
        lowBitsOfInteger(store.text("TrafficByteInMB", "1048576"), "TrafficByteInMB");
    o.TrafficCost = store.money("TrafficCost", "5");
    o.UnixServerIP = store.text("UnixServerIP", "127.0.0.1");
    o.TasksTemplate.parse(store.text("TasksTemplate", "hl.exe"));
    o.bSoundNegativeBalance = store.boolean("bSoundNegativeBalance", "0");
    o.bSoundLostLink = store.boolean("bSoundLostLink", "0");
    o.bSwitchToZK3Win = store.boolean("bSwitchToZK3Win", "1");
    o.TasksTemplateAutoKillMins = qint32(lowBitsOfInteger(
        store.text("TasksTemplateAutoKillMins", "30"), "TasksTemplateAutoKillMins"));
    o.TasksTemplateAutoKill = store.boolean("TasksTemplateAutoKill", "1");
    o.ReportTimeoutSeconds = std::max(1, store.integer("ReportTimeoutSeconds", "60", 60));
    LoadClientOptions(gateway, client);
}

void LoadClientOptions(Gateway& gateway, ToptClientType& c) {
    if (!gateway.IsConnected()) {
        return;
    }
    StoreReader store(gateway);
    c.MessTimeStop = store.text("ZK3Client_MessTimeStop", "Your time is up ...");
    c.MessCompFree = store.text("ZK3Client_MessCompFree", "Computer is free");
    c.sAutoBlock = store.text("ZK3Client_sAutoBlock", "0");
    c.sDoSessionWithoutServer = store.text("ZK3Client_sDoSessionWithoutServer", "1");
    c.nAutoBlockminuts = store.integer("ZK3Client_nAutoBlockminuts", "10", 10);
    c.sUseSounds = store.text("ZK3Client_sUseSounds", "1");
    c.sTimeStop = store.text("ZK3Client_sTimeStop", "0");
    c.timeStop = timeOfDayOr0(store.text("ZK3Client_timeStop", "0:00"));
    c.sAllowCardsSupport = store.text("ZK3Client_sAllowCardsSupport", "0");
    c.sAutoRestartWhenStopped = store.text("ZK3Client_sAutoRestartWhenStopped", "0");
    c.nAutoRestartWhenStoppedSec = store.integer("ZK3Client_nAutoRestartWhenStoppedSec", "60", 60);
    c.sSyncTime = store.text("ZK3Client_sSyncTime", "0");
    c.sShellMode = store.text("ZK3Client_sShellMode", "unknown");
    c.sBlockKeyboard = store.boolean("ZK3Client_sBlockKeyboard", "1");
    c.sBlockMouse = store.boolean("ZK3Client_sBlockMouse", "1");
    c.sBlockDisplay = store.boolean("ZK3Client_sBlockDisplay", "0");
    c.sBlockTasks = store.boolean("ZK3Client_sBlockTasks", "1");
    c.sInfo = store.text("ZK3Client_sInfo", "Welcome to our Internet-Cafe!");
    c.nAuthorizationSeconds = store.integer("ZK3Client_nAuthorizationSeconds", "45", 45);
    c.nAuthorizedNotOrderSeconds = store.integer("ZK3Client_nAuthorizedNotOrderSeconds", "60", 60);
}

void SaveClientOptions(Gateway& gateway, const ToptClientType& c) {
    const std::pair<const char*, QString> values[] = {
        {"ZK3Client_MessTimeStop", c.MessTimeStop},
        {"ZK3Client_MessCompFree", c.MessCompFree},
        {"ZK3Client_sInfo", c.sInfo},
        {"ZK3Client_sShellMode", c.sShellMode},
        {"ZK3Client_sUseSounds", c.sUseSounds},
        {"ZK3Client_sAllowCardsSupport", c.sAllowCardsSupport},
        {"ZK3Client_sAutoRestartWhenStopped", c.sAutoRestartWhenStopped},
        {"ZK3Client_nAutoRestartWhenStoppedSec", QString::number(c.nAutoRestartWhenStoppedSec)},
        {"ZK3Client_sSyncTime", c.sSyncTime},
        {"ZK3Client_sDoSessionWithoutServer", c.sDoSessionWithoutServer},
        {"ZK3Client_sAutoBlock", c.sAutoBlock},
        {"ZK3Client_nAutoBlockminuts", QString::number(c.nAutoBlockminuts)},
        {"ZK3Client_sBlockKeyboard", flag(c.sBlockKeyboard)},
        {"ZK3Client_sBlockMouse", flag(c.sBlockMouse)},
        {"ZK3Client_sBlockTasks", flag(c.sBlockTasks)},
        {"ZK3Client_sBlockDisplay", flag(c.sBlockDisplay)},
    };
    for (const auto& [key, value] : values) {
        gateway.WriteStoreValue(QLatin1String(key), value);
    }
}

void SaveTasksTemplate(Gateway& gateway, const TOptions& options) {
    gateway.WriteStoreValue(QStringLiteral("TasksTemplate"), options.TasksTemplate.joined());
}

int StartMoneyLimit(const TOptions& options, double sum) {
    if (compareMoney(sum, options.StartMoneyMinimum) < 0) {
        return -1;
    }
    return compareMoney(sum, options.StartMoneyMaximum) > 0 ? 1 : 0;
}

}  // namespace zk
