/*
 * Test barriers that wait for a marker to pass along the same path as earlier datagrams, instead
 * of sleeping. serverSentAllTo sends the marker from the server link and waits for its encoded
 * form at the simulated computer. serverTookAllFrom sends the marker from the computer as an info
 * reply and waits for it to appear in the server's events.
 */
#include "support/Barriers.h"

#include "link/ClientLink.h"
#include "protocol/Wire.h"
#include "protocol/ZKProtocol.h"
#include "zkclientsim/ClientSimulator.h"

#include <QTest>

namespace zk::test {
namespace {

QString nextMarker() {
    // The counter gives every marker in the process its own number, so a marker left over from an
    // earlier wait cannot end a later one.
    static int markers = 0;
    return QStringLiteral("barrier%1").arg(++markers);
}

}  // namespace

bool serverSentAllTo(ClientLink& link, const ClientSimulator& sim, int number,
                     const QString& address) {
    const QString marker = nextMarker();
    link.SendToClient(address, marker);
    const QString arrived = EncodeMessage(marker);
    // qWaitFor keeps processing events while it polls, for its default five seconds, and gives
    // false if the marker never shows.
    return QTest::qWaitFor([&] { return sim.receivedBy(number).contains(arrived); });
}

bool serverTookAllFrom(ClientSimulator& sim, const QStringList& events, int number) {
    const QString marker = nextMarker();
    sim.send(number, wire::assign(wire::kRetInfo) + marker);
    return QTest::qWaitFor([&] { return !events.filter(marker).isEmpty(); });
}

}  // namespace zk::test
