#pragma once

// Every keyword of the club protocol, declared once: the server, the club client, the gateway
// agent and the simulated club computers all speak through these names. A keyword that takes a
// value goes on the wire as keyword + "=" + value (see assign); the clients in the field know
// them spelled exactly so.

#include <QLatin1String>
#include <QString>

namespace zk::wire {

// The version prefix of every message but the gateway's.
inline constexpr QLatin1String kVersion{"v01"};

// The server to a club computer.
inline constexpr QLatin1String kPing{"ping"};
inline constexpr QLatin1String kInfo{"info"};
inline constexpr QLatin1String kInfoFull{"infofull"};
inline constexpr QLatin1String kBlocked{"blocked"};
inline constexpr QLatin1String kSetTime{"settime"};
inline constexpr QLatin1String kGetHardware{"gethardware"};
inline constexpr QLatin1String kGetExtendedInfo{"getextendedinfo"};
inline constexpr QLatin1String kGetTasksList{"gettaskslist"};
inline constexpr QLatin1String kKillTask{"killtask"};
inline constexpr QLatin1String kRestart{"restart"};
inline constexpr QLatin1String kShutdown{"shutdown"};
inline constexpr QLatin1String kShellMode{"shellmode"};
inline constexpr QLatin1String kUninstall{"uninstall"};
inline constexpr QLatin1String kCloseClient{"closeclient"};

// The option push: each option goes as "opt." + its name, for example
// "opt.nautoblockminuts=10".
inline constexpr QLatin1String kOptionPrefix{"opt."};
namespace option {
inline constexpr QLatin1String kSessionWithoutServer{"dosessionwithoutserver"};
inline constexpr QLatin1String kComputerNumber{"scompnumber"};
inline constexpr QLatin1String kTimeUpText{"scompstopmessage"};
inline constexpr QLatin1String kComputerFreeText{"scompfreemessage"};
inline constexpr QLatin1String kDefaultBlock{"sdefaultblock"};
inline constexpr QLatin1String kAutoBlock{"sautoblock"};
inline constexpr QLatin1String kAutoBlockMinutes{"nautoblockminuts"};
inline constexpr QLatin1String kUseSounds{"susesounds"};
inline constexpr QLatin1String kTimeStopOn{"stimestop"};
inline constexpr QLatin1String kTimeStop{"timestop"};
inline constexpr QLatin1String kCardsSupport{"allowcardssupport"};
inline constexpr QLatin1String kAutoRestart{"sautorestartwhenstop"};
inline constexpr QLatin1String kAutoRestartSeconds{"nautorestartwhenstopsec"};
inline constexpr QLatin1String kAuthorizeSeconds{"nauthorizesecs"};
inline constexpr QLatin1String kAuthorizedNotOrderSeconds{"nauthorizednotordersecs"};
}  // namespace option

// A club computer to the server.
inline constexpr QLatin1String kPingAnswer{"pinganswer"};
inline constexpr QLatin1String kRestarting{"restarting"};
inline constexpr QLatin1String kRetGetHardware{"RetGetHardware"};
inline constexpr QLatin1String kRetGetExtendedInfo{"RetGetextendedinfo"};
inline constexpr QLatin1String kRetTasksList{"RetTasksList"};
inline constexpr QLatin1String kRetInfo{"RetInfo"};

// The customer's logon at the club computer: "auth_" messages both ways.
inline constexpr QLatin1String kAuthPrefix{"auth_"};
inline constexpr QLatin1String kAuthGoState0{"auth_gostate0"};
inline constexpr QLatin1String kAuthGoState1{"auth_gostate1"};
inline constexpr QLatin1String kAuthGoState2{"auth_gostate2"};
inline constexpr QLatin1String kAuthGoState3{"auth_gostate3"};
inline constexpr QLatin1String kAuthFailedPass2{"auth_failedpass2"};
inline constexpr QLatin1String kAuthQueryState2{"auth_query_state2"};
inline constexpr QLatin1String kAuthQueryTariffs2{"auth_querytarifs2"};
inline constexpr QLatin1String kAuthRetTariffs2{"auth_rettarifs2"};
inline constexpr QLatin1String kAuthQueryCostTime2{"auth_querycosttime2"};
// "<start>/<end>/<discount percent>": what the sum buys; for a packet its window and, after
// the discount, "/<price>".
inline constexpr QLatin1String kAuthRetCostTime2{"auth_retcosttime2"};
inline constexpr QLatin1String kAuthOrderGo2{"auth_ordergo2"};
inline constexpr QLatin1String kAuthOrderStop3{"auth_orderstop3"};
inline constexpr QLatin1String kAuthOrderStopOk{"auth_orderstopok"};

// Words of our own club client's, which the server sends only to the computers marked as
// running it ("Signed link" on the computers page); a client of the original protocol never
// sees them.
// "zk_session=<seconds left>/<1 when post-paid, else 0>", empty when the computer has no
// session. Seconds, not a moment, so that the two clocks need not agree.
inline constexpr QLatin1String kSession{"zk_session"};
// "zk_packets=<offer>/<offer>...": which lines of the tariff list are packets, sold whole for
// their window at a price that "How much time?" answers without a sum. An order of a packet
// carries the most the customer agreed to pay, which our own client takes from that answer.
inline constexpr QLatin1String kPackets{"zk_packets"};
// "zk_refused=<reason>/<figure>/<the desk's words>": why a customer's order or "How much time?"
// was refused at the computer. The client says it in its own words for a reason it knows (with
// the figure, a sum, where the reason has one) and shows the desk's words for any other.
inline constexpr QLatin1String kRefused{"zk_refused"};
namespace refusal {
inline constexpr QLatin1String kTariff{"tariff"};    // no such tariff on sale here
inline constexpr QLatin1String kNotNow{"notnow"};    // a packet not on sale at this hour
inline constexpr QLatin1String kPrice{"price"};      // figure: what the packet costs, above the sum
inline constexpr QLatin1String kMinimum{"minimum"};  // figure: the least sum a session takes
inline constexpr QLatin1String kMaximum{"maximum"};  // figure: the largest sum a session takes
inline constexpr QLatin1String kMoney{"money"};      // the account does not hold the sum
inline constexpr QLatin1String kBlocked{"blocked"};  // the account is blocked or switched off
inline constexpr QLatin1String kOther{"other"};      // anything else: the desk's words say it
}  // namespace refusal

// The server to the internet gateway host, without the version prefix.
inline constexpr QLatin1String kInetBlock{"inet_block"};
inline constexpr QLatin1String kInetUnblock{"inet_unblock"};

// The sounds of a session's events. The keyword the server sends is the sound's file name,
// "zkcl_" + sound + "_eng.wav" or "_ru.wav", with no value.
inline constexpr QLatin1String kSoundFiveMinutesLeft{"5minsleft"};
inline constexpr QLatin1String kSoundStopPrepay{"stopprepay"};
inline constexpr QLatin1String kSoundMaxPostpay{"maxpostpay"};
inline constexpr QLatin1String kSoundMoveToOtherComp{"movetoothercomp"};
inline constexpr QLatin1String kSounds[] = {kSoundFiveMinutesLeft, kSoundStopPrepay,
                                            kSoundMaxPostpay, kSoundMoveToOtherComp};
enum class SoundLanguage { English, Russian };
inline QString soundFileName(const QString& sound, SoundLanguage language) {
    return QLatin1String("zkcl_") + sound +
           (language == SoundLanguage::Russian ? QLatin1String("_ru.wav")
                                               : QLatin1String("_eng.wav"));
}

// keyword + "=": the start of every message that carries a value, an empty one included.
inline QString assign(QLatin1String keyword) {
    return keyword + QLatin1Char('=');
}

}  // namespace zk::wire
