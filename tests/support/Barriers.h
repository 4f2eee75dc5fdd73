#pragma once

// Loopback UDP keeps the order of the datagrams from one socket to another: a marker sent after
// some datagrams arrives after them. Tests wait for such a marker instead of for a fixed time.

#include <QString>
#include <QStringList>

namespace zk {
class ClientLink;
class ClientSimulator;
}  // namespace zk

namespace zk::test {

// Waits until every datagram the server sent simulated computer `number` (at `address`) so far
// has arrived there; false when the marker never came.
bool serverSentAllTo(ClientLink& link, const ClientSimulator& sim, int number,
                     const QString& address);

// Waits until the server has taken every datagram computer `number` sent so far: the marker's
// text reaches the event list only after them. False when it never did.
bool serverTookAllFrom(ClientSimulator& sim, const QStringList& events, int number);

}  // namespace zk::test
