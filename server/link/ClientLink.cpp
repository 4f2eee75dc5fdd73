/*
 * Carries messages between the server and the club computers over a ClientEndpoint. It fills the
 * core's loaders, tick steps and club hooks with its own routines, opens the endpoint only while
 * the gateway is connected and this is not a manager, and seals outgoing datagrams once signing
 * has begun. Each datagram received passes a gateway-echo check, a lookup of its sender by IP, the
 * opening of its seal, a version check and a per-computer rate limit before it is dispatched by
 * name; authorization messages leave by signal. Notification rounds go out in slices across
 * event-loop turns, and the last slice posts the link marks.
 */
#include "link/ClientLink.h"

#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/Gateway.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"
#include "protocol/Wire.h"
#include "tariffs/TariffEngine.h"

#include <QTimer>
#include <algorithm>

namespace zk {
ClientLink::ClientLink(ZKServerCore& core, TClub& club, QObject* parent)
    : QObject(parent), core_(core), club_(club) {
    connect(&endpoint_, &ClientEndpoint::datagramReceived, this, &ClientLink::handleDatagram);
    LogonLoaders& loaders = core_.loaders();
    // Switching on and updating share one routine, which opens or closes the endpoint according to
    // the gateway's state.
    loaders.switchEndpointOn.fill([this] { updateEndpoint(); });
    loaders.updateEndpoint.fill([this] { updateEndpoint(); });
    loaders.pushClientOptions.fill([this] {
        for (int i = 0; i < club_.computers().count(); ++i) {
            PushClientOptions(club_.computers().at(i));
        }
    });
    loaders.requestExtendedInfo.fill([this] { sendToAll(wire::kGetExtendedInfo); });
    core_.tickSteps().notifyClients.fill([this] { NotifyClients(); });
    core_.tickSteps().warnFiveMinutes.fill([this] { FiveMinuteWarning(); });
    club_.hooks().playSound.fill(
        [this](const TComputer& c, const QString& sound) { playSound(c, sound); });
}

void ClientLink::updateEndpoint() {
    Gateway& gateway = core_.gateway();
    // Without a gateway connection object nothing changes: the endpoint is neither opened nor
    // closed.
    if (!gateway.hasConnection()) {
        return;
    }
    if (gateway.IsConnected() && !core_.isManager()) {
        // The settings are reread on every call while connected; the client ports and encoding
        // take effect at once, the server port only when the endpoint is opened here.
        settings_ = LinkSettings::fromRegistry(core_.registry());
        if (!endpoint_.isOpen()) {
            if (endpoint_.open(settings_.serverPort)) {
                // Signing starts only after a successful bind; a busy port is reported on the
                // console with its number.
                beginSigning();
            } else {
                core_.console().Add(kIconError, kPriorityAction,
                                    Translate("ErrUdpPortBusy") + QStringLiteral(" [") +
                                        QString::number(settings_.serverPort) + u']');
            }
        }
    }
    // A lost connection closes the endpoint and ends signing, so nothing is sent or received until
    // a later call opens it again.
    if (!gateway.IsConnected()) {
        endpoint_.close();
        signing_.end();
    }
}

void ClientLink::beginSigning() {
    // Any earlier signing ends first, so an empty LinkStart answer leaves the link unsigned rather
    // than on an old key.
    signing_.end();
    const ResultSet rows = core_.gateway().OpenQuery(ProcCall(QStringLiteral("LinkStart")));
    if (rows.rowCount() == 0) {
        return;
    }
    const qint64 start = rows.integer(0, QStringLiteral("start"));
    const std::optional<LinkKey> key =
        LinkKey::fromBase64(rows.text(0, QStringLiteral("key")).toLatin1());
    // Signing needs both a positive start and a key that decodes from base64; otherwise it stays
    // off.
    if (start > 0 && key) {
        signing_.begin(quint64(start), *key);
    }
}

bool ClientLink::sealsFor(const QString& address) const {
    if (!signing_.active()) {
        return false;
    }
    // While signing is active the gateway host is always sealed; a computer only when its
    // signedLink is set, the first computer with that IP deciding; an unknown address is not
    // sealed.
    if (address == core_.options().UnixServerIP) {
        return true;
    }
    const ComputerTable& computers = club_.computers();
    for (int i = 0; i < computers.count(); ++i) {
        if (computers.at(i).ip == address) {
            return computers.at(i).signedLink;
        }
    }
    return false;
}

void ClientLink::SendToClient(const QString& address, const QString& body) {
    if (core_.isManager() || !endpoint_.isOpen()) {
        return;
    }
    const bool gatewayHost = address == core_.options().UnixServerIP;
    // Gateway messages go out as they are; any other body is encoded as a message first.
    const QString text = isGatewayMessage(body) ? body : EncodeMessage(body);
    const QByteArray datagram =
        encodeWire(text, settings_.utf8 ? WireEncoding::Utf8 : WireEncoding::Cp1251);
    // The gateway host gets the gateway port and every other address the client port.
    endpoint_.send(address, gatewayHost ? settings_.gatewayPort : settings_.clientPort,
                   sealsFor(address) ? signing_.seal(datagram, address) : datagram);
}

void ClientLink::sendToOwnClient(const TComputer& computer, const QString& body) {
    // Computers without signedLink get nothing through this path.
    if (computer.signedLink) {
        SendToClient(computer.ip, body);
    }
}

void ClientLink::sendSessionLeft(const TComputer& c) {
    QString value;
    // The value is the seconds left, never below zero, and a postpay flag: 90 seconds left on a
    // postpay session sends 90/1. A free computer gets the name with an empty value.
    if (c.busy && c.session) {
        const qint64 left = SecondsOf(c.session->stop - core_.gateway().ServerNow());
        value =
            QString::number(qMax<qint64>(0, left)) + u'/' + (c.session->isPostpay() ? u'1' : u'0');
    }
    sendToOwnClient(c, wire::assign(wire::kSession) + value);
}

void ClientLink::sendToAll(const QString& body) {
    for (int i = 0; i < club_.computers().count(); ++i) {
        SendToClient(club_.computers().at(i).ip, body);
    }
}

void ClientLink::playSound(const TComputer& computer, const QString& sound) {
    Q_EMIT soundPlayed(computer, sound);
    const QString& sounds = core_.clientOptions().sUseSounds;
    // Setting 1 asks for English sound file names and 2 for Russian; any other setting only emits
    // soundPlayed.
    if (sounds == u'1' || sounds == u'2') {
        SendToClient(computer.ip,
                     wire::soundFileName(sound, sounds == u'2' ? wire::SoundLanguage::Russian
                                                               : wire::SoundLanguage::English));
    }
}

DbWorker::Failed ClientLink::markFailed() {
    // The returned callback shows a database failure as an event on the core.
    return [this](const DbError& error) {
        core_.showFailure(error, ZKServerCore::FailureShown::Event);
    };
}

void ClientLink::NotifyClients() {
    if (core_.isManager()) {
        return;
    }
    // Each round gets a new number, the time it started, index 0 as the next computer and a
    // cleared lost flag; a slice still queued from the round before then returns at once.
    notifyRound_ = {notifyRound_.number + 1, core_.gateway().ServerNow(), 0, false};
    notifySlice(notifyRound_.number);
}

void ClientLink::notifySlice(quint64 round) {
    // A log-off closes the endpoint: what is left of the round is not sent.
    if (round != notifyRound_.number || !endpoint_.isOpen()) {
        return;
    }
    ComputerTable& computers = club_.computers();
    // Up to kComputersPerSlice computers are sent per event-loop turn; the rest are queued with a
    // zero timer, and the guarded call shows any failure as an event.
    const int end = std::min(computers.count(), notifyRound_.next + kComputersPerSlice);
    for (int i = notifyRound_.next; i < end; ++i) {
        // accountLink is called first, so it runs for every computer even after lost is set, and
        // any true result marks the round as lost.
        notifyRound_.lost = computers.accountLink(i) || notifyRound_.lost;
        notifyComputer(computers.at(i));
    }
    notifyRound_.next = end;
    if (end < computers.count()) {
        QTimer::singleShot(0, this, [this, round] {
            core_.guarded([&] { notifySlice(round); }, ZKServerCore::FailureShown::Event);
        });
        return;
    }
    // Only the slice that reaches the end posts the link marks with the round's start time and
    // plays the lost-link signal when that option is on.
    computers.postLinkMarks(core_.gateway(), notifyRound_.started, markFailed());
    if (notifyRound_.lost && core_.options().bSoundLostLink) {
        core_.PlaySignal(kSignalLostLink);
    }
}

void ClientLink::notifyComputer(TComputer& c) {
    const QString& gatewayHost = core_.options().UnixServerIP;
    const bool busy = c.busy && c.session;
    // Internet is open only for a busy computer whose session has a tariff other than 0 whose
    // internet value is 1.
    const bool internet =
        busy && c.session->idTarif != 0 && club_.sessionTariff(*c.session).internet == 1;
    if (!core_.isRemote()) {
        // The ping carries 0 when the session has internet and 1 otherwise; a remote server sends
        // no ping.
        SendToClient(c.ip, wire::assign(wire::kPing) + (internet ? u'0' : u'1'));
    }
    SendToClient(c.ip, wire::assign(wire::kInfo) + core_.clientOptions().sInfo);
    if (busy) {
        // Info lines are recomputed only for busy computers; a free computer is sent the lines it
        // last had.
        c.infoLines = club_.infoLines(c);
    }
    SendToClient(c.ip, wire::assign(wire::kInfoFull) + c.infoLines.join(QStringLiteral("\r\n")));
    sendSessionLeft(c);
    // A busy computer gets the plain blocked message and the gateway is told to unblock or block
    // its internet; a free computer is blocked in the configured mode only when its logon screen
    // is closed, and its internet is blocked in every case.
    if (busy) {
        SendToClient(c.ip, wire::kBlocked);
        SendToClient(
            gatewayHost,
            (internet ? wire::assign(wire::kInetUnblock) : wire::assign(wire::kInetBlock)) + c.ip);
    } else {
        if (c.auth.state == kAuthClosed) {
            SendToClient(c.ip, wire::assign(wire::kBlocked) + core_.clientOptions().blockMode());
        }
        SendToClient(gatewayHost, wire::assign(wire::kInetBlock) + c.ip);
    }
}

void ClientLink::PushClientOptions(const TComputer& c) {
    const ToptClientType& o = core_.clientOptions();
    // Clock sync sends server time as year/month/day/hour/minute/second, each number without
    // leading zeros.
    if (o.sSyncTime == u'1') {
        const QDateTime now = core_.gateway().ServerNow().toQDateTime();
        SendToClient(c.ip, wire::assign(wire::kSetTime) + QStringLiteral("%1/%2/%3/%4/%5/%6")
                                                              .arg(now.date().year())
                                                              .arg(now.date().month())
                                                              .arg(now.date().day())
                                                              .arg(now.time().hour())
                                                              .arg(now.time().minute())
                                                              .arg(now.time().second()));
    }
    namespace option = wire::option;
    const std::pair<QLatin1String, QString> options[] = {
        {option::kSessionWithoutServer, o.sDoSessionWithoutServer},
        {option::kComputerNumber, ComputerDisplayName(c)},
        {option::kTimeUpText, o.MessTimeStop},
        {option::kComputerFreeText, o.MessCompFree},
        {option::kDefaultBlock, o.blockLetters()},
        {option::kAutoBlock, o.sAutoBlock},
        {option::kAutoBlockMinutes, QString::number(o.nAutoBlockminuts)},
        {option::kUseSounds, o.sUseSounds},
        {option::kTimeStopOn, o.sTimeStop},
        {option::kTimeStop, timeOfDayText(TDateTime{o.timeStop})},
        {option::kCardsSupport, o.sAllowCardsSupport},
        {option::kAutoRestart, o.sAutoRestartWhenStopped},
        {option::kAutoRestartSeconds, QString::number(o.nAutoRestartWhenStoppedSec)},
        {option::kAuthorizeSeconds, QString::number(o.nAuthorizationSeconds)},
        {option::kAuthorizedNotOrderSeconds, QString::number(o.nAuthorizedNotOrderSeconds)},
    };
    // Each option goes out as its own datagram: the prefix, the name, an equals sign and the
    // value.
    for (const auto& [name, value] : options) {
        SendToClient(c.ip, wire::kOptionPrefix + name + u'=' + value);
    }
}

void ClientLink::FiveMinuteWarning() {
    if (core_.isManager()) {
        return;
    }
    constexpr int kWarnBelowSeconds = 5 * 60;
    const TDateTime now = core_.gateway().ServerNow();
    QSet<int> running;
    for (int i = 0; i < club_.computers().count(); ++i) {
        const TComputer& c = club_.computers().at(i);
        // Free computers, sessions without data and sessions past their stop time are skipped, so
        // they drop out of the warned set below.
        if (!c.busy || !c.session || c.session->stop < now) {
            continue;
        }
        const int id = c.session->idSessions;
        running.insert(id);
        // A session bought for less than five minutes (a repair minute) is never warned; any
        // other is warned once below five minutes, even one this desk first sees down there
        // (started at another desk, or ordered at the computer just before a tick).
        const bool shortSession =
            SecondsOf(c.session->stop - c.session->started) < kWarnBelowSeconds;
        // A session back at five minutes or more is forgotten, so it is warned again the next time
        // it falls below.
        if (SecondsOf(c.session->stop - now) >= kWarnBelowSeconds) {
            warnedSessions_.remove(id);
        } else if (!shortSession && !warnedSessions_.contains(id)) {
            warnedSessions_.insert(id);
            playSound(c, wire::kSoundFiveMinutesLeft);
        }
    }
    // Sessions no longer running are removed, so the set holds only running sessions.
    warnedSessions_.intersect(running);
}

void ClientLink::handleDatagram(const QByteArray& payload, const QString& sender) {
    core_.guarded(
        [&] {
            const WireEncoding encoding =
                settings_.utf8 ? WireEncoding::Utf8 : WireEncoding::Cp1251;
            // With the gateway host at its default address the internet messages come back to our
            // own port; they are nobody's news and must not fill the event list.
            if (isGatewayMessage(decodeWire(payload, encoding))) {
                return;
            }
            // Datagrams from addresses not in the computer table are dropped.
            const int index = club_.ComputersGetIndexByIp(sender);
            if (index < 0) {
                return;
            }
            const std::optional<QByteArray> answer =
                openAnswer(club_.computers().at(index), payload, sender);
            if (!answer) {
                return;
            }
            // Messages of any other protocol version are ignored.
            const DecodedMessage message = DecodeMessage(decodeWire(*answer, encoding));
            if (message.version != wire::kVersion) {
                return;
            }
            dispatch(index, message);
        },
        ZKServerCore::FailureShown::Event);
}

std::optional<QByteArray> ClientLink::openAnswer(const TComputer& computer,
                                                 const QByteArray& payload, const QString& sender) {
    // Without active signing, or for a computer not on a signed link, the payload passes
    // unchecked.
    if (!signing_.active() || !computer.signedLink) {
        return payload;
    }
    std::optional<QByteArray> answer = signing_.openAnswer(computer.id, payload, sender);
    if (!answer) {
        // Every unsigned answer is counted, but the console notice appears only when
        // unsignedNotices_ says one is due for that computer.
        ++unsignedAnswers_;
        if (unsignedNotices_.due(computer.id, nowMs())) {
            core_.console().Add(kIconWarning, kPriorityAudit,
                                ComputerDisplayName(computer) + u' ' + Translate("ClientUnsigned"));
        }
    }
    return answer;
}

qint64 ClientLink::nowMs() {
    // ServerNow counts days, so multiplying by 86400000 gives milliseconds: 1.5 days gives
    // 129600000.
    return qint64(core_.gateway().ServerNow().value * 86400000.0);
}

void ClientLink::askHardware(const TComputer& computer) {
    // The request is recorded before it is sent, so answerAsked can match the answer to it.
    answers_.asked(computer.id, AnswerBook::Ask::Hardware, nowMs());
    SendToClient(computer.ip, wire::kGetHardware);
}

void ClientLink::askTasks(const TComputer& computer) {
    answers_.asked(computer.id, AnswerBook::Ask::Tasks, nowMs());
    SendToClient(computer.ip, wire::kGetTasksList);
}

bool ClientLink::answerAsked(const TComputer& computer, AnswerBook::Ask ask) {
    const qint64 now = nowMs();
    // An answer with no matching recorded request is refused and, when a notice is due for that
    // computer, noted on the console.
    if (answers_.take(computer.id, ask, now)) {
        return true;
    }
    if (unaskedNotices_.due(computer.id, now)) {
        core_.console().Add(kIconWarning, kPriorityAudit,
                            ComputerDisplayName(computer) + u' ' + Translate("ClientUnasked"));
    }
    return false;
}

void ClientLink::dispatch(int index, const DecodedMessage& m) {
    TComputer& c = club_.computers().at(index);
    Gateway& gateway = core_.gateway();
    const qint64 now = nowMs();
    // Every message first counts against the per-computer limit by name; over the limit it is
    // dropped, with a console notice only when due.
    if (!limits_.admit(c.id, m.name, now)) {
        if (overLimitNotices_.due(c.id, now)) {
            core_.console().Add(kIconWarning, kPriorityAudit,
                                ComputerDisplayName(c) + u' ' + Translate("ClientOverLimit"));
        }
        return;
    }
    if (m.name == wire::kPingAnswer) {
        if (!core_.isManager()) {
            club_.computers().pingAnswered(index, gateway, gateway.ServerNow(), markFailed());
        }
    } else if (m.name == wire::kRestarting) {
        // A restarting client is sent its options again, asked for hardware when hardware control
        // is on in the store, and asked for extended info.
        PushClientOptions(c);
        if (!core_.isManager() && Store(gateway).read(store::kActivateHardwareControl)) {
            askHardware(c);
        }
        SendToClient(c.ip, wire::kGetExtendedInfo);
    } else if (m.name == wire::kRetGetHardware) {
        if (!core_.isManager() && answerAsked(c, AnswerBook::Ask::Hardware)) {
            Q_EMIT hardwareReported(index, m.value);
        }
    } else if (m.name == wire::kRetGetExtendedInfo) {
        // Only the first four parameters of the value are kept, in order.
        for (int field = 0; field < 4; ++field) {
            c.extendedInfo[field] = GetParam(m.value, field);
        }
    } else if (m.name == wire::kRetInfo) {
        core_.console().Add(kIconClientText, kPriorityInfo,
                            ComputerDisplayName(c) + QStringLiteral(" > ") + m.value);
    } else if (m.name == wire::kRetTasksList) {
        if (answerAsked(c, AnswerBook::Ask::Tasks)) {
            Q_EMIT tasksListReceived(index, m.value);
        }
    } else if (m.name.startsWith(wire::kAuthPrefix)) {
        // Every name with the auth prefix is passed on by signal, and names that match no branch
        // are ignored.
        Q_EMIT authorizationMessage(index, m.name, m.value);
    }
}

}  // namespace zk
