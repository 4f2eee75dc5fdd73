#pragma once

// Every key of the club's key/value store that the program reads, declared once with the type
// the program reads it as and the text a fresh store holds. The install stores the same defaults
// (the database's registrydefaults); a test holds the two tables equal.

#include <QLatin1String>
#include <QString>

#include <span>

namespace zk::store {

// A time of day kept as "H:mm" or "H:mm:ss", read as a fraction of a day.
struct TimeOfDay {};
// A count written in decimal of which the program keeps the low 32 bits; no number stops the load.
struct Counter {};

struct KeyText {
    QLatin1String name;
    QLatin1String defaultText;
};

template <class T>
struct Key : KeyText {};

template <class T>
constexpr Key<T> key(const char* name, const char* defaultText) {
    return Key<T>{{QLatin1String(name), QLatin1String(defaultText)}};
}

// The club options page.
inline constexpr auto kVIPk = key<int>("VIPk", "0");
inline constexpr auto kMinutsForLongRepair = key<int>("MinutsForLongRepair", "360");
inline constexpr auto kAddMoneyMaximum = key<double>("AddMoneyMaximum", "100");
inline constexpr auto kAddMoneyMinimum = key<double>("AddMoneyMinimum", "1");
inline constexpr auto kStartMoneyMinimum = key<double>("StartMoneyMinimum", "5");
inline constexpr auto kStartMoneyMaximum = key<double>("StartMoneyMaximum", "200");
inline constexpr auto kClubName = key<QString>("ClubName", "Your Computers Club");
inline constexpr auto kCurrency = key<QString>("Currency", "$");
inline constexpr auto kMaximumTrustPostPay = key<double>("MaximumTrustPostPay", "200");
inline constexpr auto kPostPayMode = key<bool>("PostPayMode", "0");
inline constexpr auto kOnlyPrePayMode = key<bool>("OnlyPrePayMode", "0");
inline constexpr auto kEnableChangeForPackets = key<bool>("EnableChangeForPackets", "0");
inline constexpr auto kUnixServerIP = key<QString>("UnixServerIP", "127.0.0.1");
inline constexpr auto kReportTimeoutSeconds = key<int>("ReportTimeoutSeconds", "60");
inline constexpr auto kMomentToleranceMinutes = key<int>("MomentToleranceMinutes", "5");
// How many of the club's computers the desk loads; the rest are left out with an event.
inline constexpr auto kMaxComputers = key<int>("MaxComputers", "100");

// Signals and the main window.
inline constexpr auto kSoundNegativeBalance = key<bool>("bSoundNegativeBalance", "0");
inline constexpr auto kSoundLostLink = key<bool>("bSoundLostLink", "0");
inline constexpr auto kSwitchToZK3Win = key<bool>("bSwitchToZK3Win", "1");

// Tasks the club computers must not run.
inline constexpr auto kTasksTemplate = key<QString>("TasksTemplate", "hl.exe");
inline constexpr auto kTasksTemplateAutoKillMins = key<Counter>("TasksTemplateAutoKillMins", "30");
inline constexpr auto kTasksTemplateAutoKill = key<bool>("TasksTemplateAutoKill", "1");

// Traffic, printing and hardware control.
inline constexpr auto kActivateTrafficControl = key<bool>("ActivateTrafficControl", "0");
inline constexpr auto kTrafficByteInMB = key<Counter>("TrafficByteInMB", "1048576");
inline constexpr auto kTrafficCost = key<double>("TrafficCost", "5");
// Relayed connections one club computer may hold open at once.
inline constexpr auto kRelayConnectionsPerComputer = key<int>("RelayConnectionsPerComputer", "64");
inline constexpr auto kPrintersActive = key<bool>("printers\\active", "0");
inline constexpr auto kPrinterPagePrice = key<double>("printers\\DefaultPrinter", "3");
inline constexpr auto kPrinterScanId = key<int>("PrinterScanId", "0");
inline constexpr auto kActivateHardwareControl = key<bool>("ActivateHardwareControl", "0");

// Notices shown once to management.
inline constexpr auto kDontShowManagerFirstLogon = key<bool>("dontshowManagerFirstLogon", "0");
inline constexpr auto kDontShowManagerEmptyPassword =
    key<bool>("dontshowManagerEmptyPassword", "0");
inline constexpr auto kDontShowInputInTarifs = key<bool>("dontshowInputInTarifs", "0");

// The account system.
inline constexpr auto kAccountsEnabled = key<bool>("AccountSystem\\bEnabled", "0");
inline constexpr auto kAccountsBlockAfterThreeFailures =
    key<bool>("AccountSystem\\bBlockIfLogonFailed3times", "1");
inline constexpr auto kAccountsSecurityCodes = key<bool>("AccountSystem\\bUseSecurityCodes", "0");
inline constexpr auto kAccountsMinAddedSum = key<double>("AccountSystem\\minAddedSumma", "10");
inline constexpr auto kAccountsWarningAddedSum =
    key<double>("AccountSystem\\warningAddedSumma", "100");

// The club client's options, sent to every club computer.
inline constexpr auto kClientTimeUpText =
    key<QString>("ZK3Client_MessTimeStop", "Your time is up ...");
inline constexpr auto kClientComputerFreeText =
    key<QString>("ZK3Client_MessCompFree", "Computer is free");
inline constexpr auto kClientAutoBlock = key<QString>("ZK3Client_sAutoBlock", "0");
inline constexpr auto kClientSessionWithoutServer =
    key<QString>("ZK3Client_sDoSessionWithoutServer", "1");
inline constexpr auto kClientAutoBlockMinutes = key<int>("ZK3Client_nAutoBlockminuts", "10");
inline constexpr auto kClientUseSounds = key<QString>("ZK3Client_sUseSounds", "1");
inline constexpr auto kClientTimeStopOn = key<QString>("ZK3Client_sTimeStop", "0");
inline constexpr auto kClientTimeStop = key<TimeOfDay>("ZK3Client_timeStop", "0:00");
inline constexpr auto kClientCardsSupport = key<QString>("ZK3Client_sAllowCardsSupport", "0");
inline constexpr auto kClientAutoRestart = key<QString>("ZK3Client_sAutoRestartWhenStopped", "0");
inline constexpr auto kClientAutoRestartSeconds =
    key<int>("ZK3Client_nAutoRestartWhenStoppedSec", "60");
inline constexpr auto kClientSyncTime = key<QString>("ZK3Client_sSyncTime", "0");
inline constexpr auto kClientShellMode = key<QString>("ZK3Client_sShellMode", "unknown");
inline constexpr auto kClientBlockKeyboard = key<bool>("ZK3Client_sBlockKeyboard", "1");
inline constexpr auto kClientBlockMouse = key<bool>("ZK3Client_sBlockMouse", "1");
inline constexpr auto kClientBlockDisplay = key<bool>("ZK3Client_sBlockDisplay", "0");
inline constexpr auto kClientBlockTasks = key<bool>("ZK3Client_sBlockTasks", "1");
inline constexpr auto kClientWelcomeText =
    key<QString>("ZK3Client_sInfo", "Welcome to our Internet-Cafe!");
inline constexpr auto kClientAuthorizeSeconds = key<int>("ZK3Client_nAuthorizationSeconds", "45");
inline constexpr auto kClientAuthorizedNotOrderSeconds =
    key<int>("ZK3Client_nAuthorizedNotOrderSeconds", "60");

// Every key above, as the install stores it.
std::span<const KeyText> allKeys();

}  // namespace zk::store
