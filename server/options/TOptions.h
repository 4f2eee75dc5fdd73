#pragma once

#include "options/Store.h"
#include "options/TTasksTemplate.h"

#include <QString>

namespace zk {

class Gateway;

// Club options the server itself uses, read from the key/value store after every logon.
struct TOptions {
    int VIPk = 0;
    int MinutsForLongRepair = 360;
    double AddMoneyMaximum = 100;
    double AddMoneyMinimum = 1;
    double StartMoneyMinimum = 5;
    double StartMoneyMaximum = 200;
    QString ClubName = QStringLiteral("Your Computers Club");
    QString Currency = QStringLiteral("$");
    double MaximumTrustPostPay = 200;
    bool PostPayMode = false;
    bool OnlyPrePayMode = false;
    bool EnableChangeForPackets = false;
    double DefaultPrinterPrice = 3;  // store key printers\DefaultPrinter
    bool printersActive = false;     // store key printers\active
    quint32 TrafficByteInMB = 1048576;
    double TrafficCost = 5;
    QString UnixServerIP = QStringLiteral("127.0.0.1");
    TTasksTemplate TasksTemplate;
    bool bSoundNegativeBalance = false;
    bool bSoundLostLink = false;
    bool bSwitchToZK3Win = true;
    qint32 TasksTemplateAutoKillMins = 30;
    bool TasksTemplateAutoKill = true;
    // How long a report may read; the desk's own calls have a few seconds.
    int ReportTimeoutSeconds = 60;
    // Set at logon from ActivateTrafficControl, never for a manager.
    bool trafficControl = false;
};

// Options of the club client program, sent to every club computer.
struct ToptClientType {
    QString MessTimeStop = QStringLiteral("Your time is up ...");
    QString MessCompFree = QStringLiteral("Computer is free");
    QString sAutoBlock = QStringLiteral("0");
    QString sDoSessionWithoutServer = QStringLiteral("1");
    int nAutoBlockminuts = 10;
    QString sUseSounds = QStringLiteral("1");
    QString sTimeStop = QStringLiteral("0");
    double timeStop = 0;  // time of day as a fraction of a day
    QString sAllowCardsSupport = QStringLiteral("0");
    QString sAutoRestartWhenStopped = QStringLiteral("0");
    int nAutoRestartWhenStoppedSec = 60;
    QString sSyncTime = QStringLiteral("0");
    QString sShellMode = QStringLiteral("unknown");
    bool sBlockKeyboard = true;
    bool sBlockMouse = true;
    bool sBlockDisplay = false;
    bool sBlockTasks = true;
    QString sInfo = QStringLiteral("Welcome to our Internet-Cafe!");
    int nAuthorizationSeconds = 45;
    int nAuthorizedNotOrderSeconds = 60;

    bool operator==(const ToptClientType&) const = default;

    // "k", "m", "t", "d" for the block flags that are set, in that order.
    QString blockLetters() const;
    // The letters, or "km" when none is set.
    QString blockMode() const;
};

// Reads every key with its default (storing the default of a key read for the first time).
// Throws std::invalid_argument when TrafficByteInMB or TasksTemplateAutoKillMins is no number;
// the rest of the load is then skipped. A page that shows what was read keeps the texts in
// `shown`, and saves over them (Store).
void LoadOptions(Gateway& gateway, TOptions& options, ToptClientType& client,
                 ShownTexts* shown = nullptr);
void LoadClientOptions(Gateway& gateway, ToptClientType& client, ShownTexts* shown = nullptr);
void SaveClientOptions(Gateway& gateway, const ToptClientType& client, ShownTexts* shown);
// Stores the task template after a change.
void SaveTasksTemplate(Gateway& gateway, const TOptions& options);

// Where a sum a session starts with stands against the club's limits: below the least a session
// may start with (-1), within them (0), or above the most (+1). Desk and customer alike.
int StartMoneyLimit(const TOptions& options, double sum);

// A time of day such as "0:00" or "23:30:15"; 0:00 when the text is no time.
double timeOfDayOr0(const QString& text);

}  // namespace zk
