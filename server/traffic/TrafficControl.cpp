/*
 * Connects the relay to the server. Logon loaders load the mappings and start or stop the relay,
 * and the session hooks pass allow, block, reset and take-traffic requests for a computer's
 * address on to it. start builds a relay from the stored per-computer connection limit, the club's
 * computers and the loaded mappings; stop halts it, clears it and drops it.
 */
#include "traffic/TrafficControl.h"

#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"
#include "options/StoreKeys.h"

namespace zk {

TrafficControl::TrafficControl(ZKServerCore& core, TClub& club) : core_(core), club_(club) {
    LogonLoaders& loaders = core.loaders();
    // The loaded mappings stay in mappings_ across start and stop, and start opens one listening
    // port for each mapping found there.
    loaders.loadMappings.fill([this] { mappings_.LoadMappings(core_.gateway()); });
    loaders.startTrafficControl.fill([this] { start(); });
    loaders.stopTrafficControl.fill([this] { stop(); });
    SessionHooks& hooks = club.hooks();
    // Every session hook checks proxy_, which is null while traffic control is off; in that case
    // taking traffic answers 0 and the other hooks do nothing.
    hooks.takeTraffic.fill(
        [this](const QString& ip) { return proxy_ ? proxy_->TakeTraffic(ip) : quint64(0); });
    hooks.allowInternet.fill([this](const QString& ip) {
        if (proxy_) {
            proxy_->AllowIP(ip);
        }
    });
    hooks.blockInternet.fill([this](const QString& ip) {
        if (proxy_) {
            proxy_->BlockIP(ip);
        }
    });
    hooks.resetTraffic.fill([this](const QString& ip) {
        if (proxy_) {
            proxy_->ResetTraffic(ip);
        }
    });
}

TrafficControl::~TrafficControl() = default;

void TrafficControl::start() {
    proxy_ = std::make_unique<TProxy>();
    proxy_->setConnectionsPerComputer(
        Store(core_.gateway()).read(store::kRelayConnectionsPerComputer));
    ComputerTable& computers = club_.computers();
    for (int i = 0; i < computers.count(); ++i) {
        // The check means a computer listed twice under one address is added only once.
        if (!proxy_->HasIP(computers.at(i).ip)) {
            proxy_->AddIP(computers.at(i).ip);
        }
    }
    // Counts the ports that opened: with 4 mappings of which one fails, the console shows [3/4].
    int listening = 0;
    for (const TMapping& m : mappings_.items()) {
        const TProxy::Listening result = proxy_->AddMapping(m.listenport, m.mappedip, m.mappedport);
        if (result.error.isEmpty()) {
            ++listening;
        } else {
            // The other mappings go on; the operator reads which one does not and why.
            core_.console().Add(kIconError, kPriorityAction,
                                Translate("TrafficMappingFailed") + u' ' +
                                    QString::number(m.listenport) + QStringLiteral(" -> ") +
                                    m.mappedip + u':' + QString::number(m.mappedport) +
                                    QStringLiteral(" / ") + result.error);
        }
    }
    proxy_->Start();
    core_.console().Add(kIconLoad, kPriorityInfo,
                        Translate("TrafficControlOn") + QStringLiteral(" [") +
                            QString::number(listening) + u'/' + QString::number(mappings_.count()) +
                            u']');
}

void TrafficControl::stop() {
    if (proxy_) {
        proxy_->Stop();
        proxy_->Clear();
        proxy_.reset();
    }
}

}  // namespace zk
