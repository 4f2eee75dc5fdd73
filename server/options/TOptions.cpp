/*
 * Loads club options from the key/value store into TOptions and ToptClientType through Store, and
 * writes the client options and the task template back. It also derives a few values: block
 * letters, where a starting sum stands against the limits, and a time of day as a fraction.
 * LoadOptions reads the server keys and then calls LoadClientOptions with the same shown map, so a
 * page that edits both kinds gets one map. A load without a connected gateway returns at once and
 * leaves the structs as they were.
 */
#include "options/TOptions.h"

#include "base/MoneyCompare.h"
#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/Store.h"

#include <QTime>

#include <algorithm>

namespace zk {
QString ToptClientType::blockMode() const {
    const QString letters = blockLetters();
    // Example: with all four flags false the letters are "" and the mode is "km"; with keyboard
    // and display set, both give "kd".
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
    // The text is trimmed and then tried against each format in turn. Example: "23:30:15" is
    // 84615000 ms, divided by 86400000 gives about 0.9793. "24:00" matches no format and gives 0.
    for (const char* format : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid()) {
            return t.msecsSinceStartOfDay() / 86400000.0;
        }
    }
    return 0.0;
}

void LoadOptions(Gateway& gateway, TOptions& o, ToptClientType& client, ShownTexts* shown) {
    if (!gateway.IsConnected()) {
        return;
    }
    using namespace store;
    Store values(gateway, shown);
    o.VIPk = values.read(kVIPk);
    o.MinutsForLongRepair = values.read(kMinutsForLongRepair);
    o.AddMoneyMaximum = values.read(kAddMoneyMaximum);
    o.AddMoneyMinimum = values.read(kAddMoneyMinimum);
    o.StartMoneyMinimum = values.read(kStartMoneyMinimum);
    o.StartMoneyMaximum = values.read(kStartMoneyMaximum);
    o.ClubName = values.read(kClubName);
    o.Currency = values.read(kCurrency);
    o.MaximumTrustPostPay = values.read(kMaximumTrustPostPay);
    o.PostPayMode = values.read(kPostPayMode);
    o.OnlyPrePayMode = values.read(kOnlyPrePayMode);
    o.EnableChangeForPackets = values.read(kEnableChangeForPackets);
    o.DefaultPrinterPrice = values.read(kPrinterPagePrice);
    o.printersActive = values.read(kPrintersActive);
    // If this Counter read throws, no field below is assigned, the client options included. Fields
    // assigned above keep their new values.
    o.TrafficByteInMB = values.read(kTrafficByteInMB);
    o.TrafficCost = values.read(kTrafficCost);
    o.UnixServerIP = values.read(kUnixServerIP);
    // parse replaces the whole in-memory template with the stored one.
    o.TasksTemplate.parse(values.read(kTasksTemplate));
    o.bSoundNegativeBalance = values.read(kSoundNegativeBalance);
    o.bSoundLostLink = values.read(kSoundLostLink);
    o.bSwitchToZK3Win = values.read(kSwitchToZK3Win);
    // The cast keeps the bit pattern, so a count above 2147483647 turns negative.
    o.TasksTemplateAutoKillMins = qint32(values.read(kTasksTemplateAutoKillMins));
    o.TasksTemplateAutoKill = values.read(kTasksTemplateAutoKill);
    // std::max keeps the timeout at 1 second or more: a stored 0 or a negative number becomes 1.
    o.ReportTimeoutSeconds = std::max(1, values.read(kReportTimeoutSeconds));
    LoadClientOptions(gateway, client, shown);
}

void LoadClientOptions(Gateway& gateway, ToptClientType& c, ShownTexts* shown) {
    if (!gateway.IsConnected()) {
        return;
    }
    using namespace store;
    Store values(gateway, shown);
    c.MessTimeStop = values.read(kClientTimeUpText);
    c.MessCompFree = values.read(kClientComputerFreeText);
    c.sAutoBlock = values.read(kClientAutoBlock);
    c.sDoSessionWithoutServer = values.read(kClientSessionWithoutServer);
    c.nAutoBlockminuts = values.read(kClientAutoBlockMinutes);
    c.sUseSounds = values.read(kClientUseSounds);
    c.sTimeStop = values.read(kClientTimeStopOn);
    c.timeStop = values.read(kClientTimeStop);
    c.sAllowCardsSupport = values.read(kClientCardsSupport);
    c.sAutoRestartWhenStopped = values.read(kClientAutoRestart);
    c.nAutoRestartWhenStoppedSec = values.read(kClientAutoRestartSeconds);
    c.sSyncTime = values.read(kClientSyncTime);
    c.sShellMode = values.read(kClientShellMode);
    c.sBlockKeyboard = values.read(kClientBlockKeyboard);
    c.sBlockMouse = values.read(kClientBlockMouse);
    c.sBlockDisplay = values.read(kClientBlockDisplay);
    c.sBlockTasks = values.read(kClientBlockTasks);
    c.sInfo = values.read(kClientWelcomeText);
    c.nAuthorizationSeconds = values.read(kClientAuthorizeSeconds);
    c.nAuthorizedNotOrderSeconds = values.read(kClientAuthorizedNotOrderSeconds);
}

// Writes sixteen of the client keys; the time-stop keys and the two authorization-seconds keys are
// left as stored. With a shown map, every key must have been read through that same map.
void SaveClientOptions(Gateway& gateway, const ToptClientType& c, ShownTexts* shown) {
    using namespace store;
    Store values(gateway, shown);
    values.write(kClientTimeUpText, c.MessTimeStop);
    values.write(kClientComputerFreeText, c.MessCompFree);
    values.write(kClientWelcomeText, c.sInfo);
    values.write(kClientShellMode, c.sShellMode);
    values.write(kClientUseSounds, c.sUseSounds);
    values.write(kClientCardsSupport, c.sAllowCardsSupport);
    values.write(kClientAutoRestart, c.sAutoRestartWhenStopped);
    values.write(kClientAutoRestartSeconds, c.nAutoRestartWhenStoppedSec);
    values.write(kClientSyncTime, c.sSyncTime);
    values.write(kClientSessionWithoutServer, c.sDoSessionWithoutServer);
    values.write(kClientAutoBlock, c.sAutoBlock);
    values.write(kClientAutoBlockMinutes, c.nAutoBlockminuts);
    // The bool fields go through the bool overload and are stored as "1" or "0".
    values.write(kClientBlockKeyboard, c.sBlockKeyboard);
    values.write(kClientBlockMouse, c.sBlockMouse);
    values.write(kClientBlockTasks, c.sBlockTasks);
    values.write(kClientBlockDisplay, c.sBlockDisplay);
}

void SaveTasksTemplate(Gateway& gateway, const TOptions& options) {
    // This Store has no shown map, so the write goes over whatever the key holds at that moment.
    Store(gateway).write(store::kTasksTemplate, options.TasksTemplate.joined());
}

int StartMoneyLimit(const TOptions& options, double sum) {
    // The minimum is tested first. Example with the default limits 5 and 200: a sum of 3 gives -1,
    // 50 gives 0, and 250 gives 1.
    if (compareMoney(sum, options.StartMoneyMinimum) < 0) {
        return -1;
    }
    return compareMoney(sum, options.StartMoneyMaximum) > 0 ? 1 : 0;
}

}  // namespace zk
