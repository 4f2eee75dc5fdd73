#include "ClientLink.h"

#include "TClub.h"
#include "TariffEngine.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"

namespace zk {
ClientLink::ClientLink(ZKServerCore& core, TClub& club, QObject* parent)
    : QObject(parent), core_(core), club_(club) {
    connect(&endpoint_, &ClientEndpoint::datagramReceived, this, &ClientLink::handleDatagram);
    LogonLoaders& loaders = core_.loaders();
    loaders.switchEndpointOn.fill([this] { updateEndpoint(); });
    loaders.updateEndpoint.fill([this] { updateEndpoint(); });
    loaders.pushClientOptions.fill([this] {
        for (int i = 0; i < club_.computers().count(); ++i) {
            PushClientOptions(club_.computers().at(i));
        }
    });
    loaders.requestExtendedInfo.fill([this] { sendToAll(QStringLiteral("getextendedinfo")); });
    core_.tickSteps().notifyClients.fill([this] { NotifyClients(); });
    core_.tickSteps().warnFiveMinutes.fill([this] { FiveMinuteWarning(); });
    club_.hooks().playSound.fill(
        [this](const TComputer& c, const QString& sound) { playSound(c, sound); });
}

void ClientLink::updateEndpoint() {
    Gateway& gateway = core_.gateway();
    if (!gateway.hasConnection()) {
        return;
    }
    if (gateway.IsConnected() && !core_.isManager()) {
        settings_ = LinkSettings::fromRegistry(core_.registry());
        if (!endpoint_.isOpen() && !endpoint_.open(settings_.serverPort)) {
            core_.console().Add(kIconError, kPriorityAction,
                                Translate("ErrUdpPortBusy") + QStringLiteral(" [") +
                                    QString::number(settings_.serverPort) + u']');
        }
    }
    if (!gateway.IsConnected()) {
        endpoint_.close();
    }
}

void ClientLink::SendToClient(const QString& address, const QString& body) {
    if (core_.isManager() || !endpoint_.isOpen()) {
        return;
    }
    const bool gatewayHost = address == core_.options().UnixServerIP;
    const QString text = isGatewayMessage(body) ? body : EncodeMessage(body);
    endpoint_.send(address, gatewayHost ? settings_.gatewayPort : settings_.clientPort,
                   encodeWire(text, settings_.utf8 ? WireEncoding::Utf8 : WireEncoding::Cp1251));
}

void ClientLink::sendToAll(const QString& body) {
    for (int i = 0; i < club_.computers().count(); ++i) {
        SendToClient(club_.computers().at(i).ip, body);
    }
}

void ClientLink::playSound(const TComputer& computer, const QString& sound) {
    Q_EMIT soundPlayed(computer, sound);
    const QString& sounds = core_.clientOptions().sUseSounds;
    if (sounds == u'1' || sounds == u'2') {
        SendToClient(computer.ip,
                     QStringLiteral("zkcl_") + sound +
                         (sounds == u'2' ? QStringLiteral("_ru.wav") : QStringLiteral("_eng.wav")));
    }
}

void ClientLink::NotifyClients() {
    if (core_.isManager()) {
        return;
    }
    Gateway& gateway = core_.gateway();
    const TDateTime now = gateway.ServerNow();
    const QString& gatewayHost = core_.options().UnixServerIP;
    const bool remote = core_.isRemote();
    bool lost = false;
    ComputerTable& computers = club_.computers();
    for (int i = 0; i < computers.count(); ++i) {
        TComputer& c = computers.at(i);
        lost = computers.accountLink(i, gateway, now) || lost;
        const bool busy = c.busy && c.session;
        const bool internet = busy && c.session->idTarif != 0 &&
                              club_.TarifsGetIndex(c.session->idTarif).internet == 1;
        if (!remote) {
            SendToClient(c.ip, internet ? QStringLiteral("ping=0") : QStringLiteral("ping=1"));
        }
        SendToClient(c.ip, QStringLiteral("info=") + core_.clientOptions().sInfo);
        if (busy) {
            c.infoLines = club_.infoLines(c);
        }
        SendToClient(c.ip, QStringLiteral("infofull=") + c.infoLines.join(QStringLiteral("\r\n")));
        if (busy) {
            SendToClient(c.ip, QStringLiteral("blocked"));
            SendToClient(gatewayHost, (internet ? QStringLiteral("inet_unblock=")
                                                : QStringLiteral("inet_block=")) +
                                          c.ip);
        } else {
            if (c.auth.state == kAuthClosed) {
                SendToClient(c.ip, QStringLiteral("blocked=") + core_.clientOptions().blockMode());
            }
            SendToClient(gatewayHost, QStringLiteral("inet_block=") + c.ip);
        }
    }
    if (lost && core_.options().bSoundLostLink) {
        core_.PlaySignal(kSignalLostLink);
    }
}

void ClientLink::PushClientOptions(const TComputer& c) {
    const ToptClientType& o = core_.clientOptions();
    if (o.sSyncTime == u'1') {
        const QDateTime now = core_.gateway().ServerNow().toQDateTime();
        SendToClient(c.ip, QStringLiteral("settime=%1/%2/%3/%4/%5/%6")
                               .arg(now.date().year())
                               .arg(now.date().month())
                               .arg(now.date().day())
                               .arg(now.time().hour())
                               .arg(now.time().minute())
                               .arg(now.time().second()));
    }
    const std::pair<const char*, QString> options[] = {
        {"opt.dosessionwithoutserver=", o.sDoSessionWithoutServer},
        {"opt.scompnumber=", ComputerDisplayName(c)},
        {"opt.scompstopmessage=", o.MessTimeStop},
        {"opt.scompfreemessage=", o.MessCompFree},
        {"opt.sdefaultblock=", o.blockLetters()},
        {"opt.sautoblock=", o.sAutoBlock},
        {"opt.nautoblockminuts=", QString::number(o.nAutoBlockminuts)},
        {"opt.susesounds=", o.sUseSounds},
        {"opt.stimestop=", o.sTimeStop},
        {"opt.timestop=", timeOfDayText(TDateTime{o.timeStop})},
        {"opt.allowcardssupport=", o.sAllowCardsSupport},
        {"opt.sautorestartwhenstop=", o.sAutoRestartWhenStopped},
        {"opt.nautorestartwhenstopsec=", QString::number(o.nAutoRestartWhenStoppedSec)},
        {"opt.nauthorizesecs=", QString::number(o.nAuthorizationSeconds)},
        {"opt.nauthorizednotordersecs=", QString::number(o.nAuthorizedNotOrderSeconds)},
    };
    for (const auto& [key, value] : options) {
        SendToClient(c.ip, QLatin1String(key) + value);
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
        if (!c.busy || !c.session || c.session->stop < now) {
            continue;
        }
        const int id = c.session->idSessions;
        running.insert(id);
        if (SecondsOf(c.session->stop - now) >= kWarnBelowSeconds) {
            armedSessions_.insert(id);
        } else if (armedSessions_.remove(id)) {
            playSound(c, QStringLiteral("5minsleft"));
        }
    }
    armedSessions_.intersect(running);
}

void ClientLink::handleDatagram(const QByteArray& payload, const QString& sender) {
    core_.guarded(
        [&] {
            const QString text =
                decodeWire(payload, settings_.utf8 ? WireEncoding::Utf8 : WireEncoding::Cp1251);
            // With the gateway host at its default address the internet messages come back to our
            // own port; they are nobody's news and must not fill the event list.
            if (isGatewayMessage(text)) {
                return;
            }
            const DecodedMessage message = DecodeMessage(text);
            const int index = club_.ComputersGetIndexByIp(sender);
            if (message.version != QLatin1String("v01") || index < 0) {
                return;
            }
            dispatch(index, message);
        },
        ZKServerCore::FailureShown::Event);
}

void ClientLink::dispatch(int index, const DecodedMessage& m) {
    TComputer& c = club_.computers().at(index);
    Gateway& gateway = core_.gateway();
    if (m.name == QLatin1String("pinganswer")) {
        if (!core_.isManager()) {
            club_.computers().pingAnswered(index, gateway, gateway.ServerNow());
        }
    } else if (m.name == QLatin1String("restarting")) {
        PushClientOptions(c);
        if (gateway.ReadStoreValue(QStringLiteral("ActivateHardwareControl"),
                                   QStringLiteral("0")) == u'1') {
            SendToClient(c.ip, QStringLiteral("gethardware"));
        }
        SendToClient(c.ip, QStringLiteral("getextendedinfo"));
    } else if (m.name == QLatin1String("RetGetHardware")) {
        if (!core_.isManager()) {
            Q_EMIT hardwareReported(index, m.value);
        }
    } else if (m.name == QLatin1String("RetGetextendedinfo")) {
        for (int field = 0; field < 4; ++field) {
            c.extendedInfo[field] = GetParam(m.value, field);
        }
    } else if (m.name == QLatin1String("RetInfo")) {
        core_.console().Add(kIconClientText, kPriorityInfo,
                            ComputerDisplayName(c) + QStringLiteral(" > ") + m.value);
    } else if (m.name == QLatin1String("RetTasksList")) {
        Q_EMIT tasksListReceived(index, m.value);
    } else if (m.name.startsWith(QLatin1String("auth_"))) {
        Q_EMIT authorizationMessage(index, m.name, m.value);
    }
}

}  // namespace zk
