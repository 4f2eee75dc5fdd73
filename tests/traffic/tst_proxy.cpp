// The relay over loopback: the club computers are 127.0.0.2 and up, the target a local server.

#include "traffic/ConnectionPace.h"
#include "traffic/TProxy.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

using namespace zk;

namespace {

// Three loopback addresses that computers bind to. init registers the first two with the relay but
// allows only the first. The third is never registered, so it stands for an address the relay does
// not know.
const QString kInternet = QStringLiteral("127.0.0.2");
const QString kNoInternet = QStringLiteral("127.0.0.3");
const QString kUnknown = QStringLiteral("127.0.0.9");

// The relay's clock where a test needs it to stand still.
std::atomic<qint64> fixedNow{1000000};
// Handed to the relay through setClock. Time moves only when a test adds to fixedNow, and no test
// resets it, so whatever one test adds stays for the rest of the run.
qint64 fixedClock() {
    return fixedNow;
}

// The outside: answers every connection as told and keeps what it received.
class Target : public QObject {
public:
    // Echo writes each chunk straight back down the same connection. Silent only counts it, so the
    // test decides what the target sends.
    enum class Answer { Echo, Silent };

    explicit Target(Answer answer) : answer_(answer) {
        // A wave of computers reaches it at once; a short queue would make them wait for the
        // system's second try.
        server_.setListenBacklogSize(1024);
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, because one newConnection signal may stand for
            // several accepted sockets.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                sockets_.push_back(s);
                // The socket is the context object, so this handler goes away with its socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray data = s->readAll();
                    received_ += data.size();
                    if (answer_ == Answer::Echo) {
                        s->write(data);
                    }
                });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }
    // Counts every connection ever accepted, closed ones included, because sockets_ never shrinks.
    int accepted() const { return int(sockets_.size()); }
    // Requires at least one accepted connection; with none, back() has nothing to return.
    QTcpSocket& last() { return *sockets_.back(); }
    // The sum over all connections, in both Echo and Silent mode.
    qint64 received() const { return received_; }

private:
    QTcpServer server_;
    Answer answer_;
    std::vector<QTcpSocket*> sockets_;
    qint64 received_ = 0;
};

// A club computer's connection, with everything it received.
struct Computer {
    // Binding to the club address before connecting makes the relay see that address as the
    // source. A failed bind aborts the whole run, not just the test.
    Computer(const QString& address, quint16 port) {
        if (!socket.bind(QHostAddress(address), 0)) {
            qFatal("cannot bind %s", qPrintable(address));
        }
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // True whether the relay refused the connection, the peer closed it, or it was aborted. While
    // connecting, the state is not Unconnected, so a fresh Computer is not counted as cut.
    bool cut() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

// A byte at each offset, so reordered or lost data shows up in a comparison. The i / 251 term adds
// one every 251 bytes and breaks the 256-byte repetition of i * 7 alone. For example, i = 251
// gives 1757 + 1 = 1758, which is 222 as a byte.
QByteArray pattern(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        data[i] = char(i * 7 + i / 251);
    }
    return data;
}

// Lists /proc/self/fd, so it needs Linux's proc filesystem. It is used only as a before-and-after
// comparison, so any constant extra entry cancels out.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
}

}  // namespace

// Each test gets a fresh relay from init and loses it in cleanup, so addresses, limits, clocks and
// mappings never carry over from one test to the next.
class TestProxy : public QObject {
    Q_OBJECT

    std::unique_ptr<TProxy> proxy_;

    // Passes 0 as the listening port and returns the port the relay reports in Listening. Any
    // error aborts the run.
    quint16 map(quint16 targetPort) {
        const TProxy::Listening l = proxy_->AddMapping(0, QStringLiteral("127.0.0.1"), targetPort);
        if (!l.error.isEmpty()) {
            qFatal("mapping refused: %s", qPrintable(l.error));
        }
        return l.port;
    }

private Q_SLOTS:
    // Registers both computers, allows only kInternet, then starts the relay. One row of
    // refusedAtOnceAndCountedNowhere stops it again.
    void init() {
        proxy_ = std::make_unique<TProxy>(QHostAddress::LocalHost);
        proxy_->AddIP(kInternet);
        proxy_->AddIP(kNoInternet);
        proxy_->AllowIP(kInternet);
        proxy_->Start();
    }
    // Destroying the relay closes its listeners and connections before the next test builds its
    // own.
    void cleanup() { proxy_.reset(); }

    void relaysBothWaysAndCountsEachDirection() {
        Target target(Target::Answer::Echo);
        Computer pc(kInternet, map(target.port()));
        // 3 MiB plus 17 bytes, so the total is not a round size.
        const QByteArray data = pattern(3 * 1024 * 1024 + 17);
        QTRY_VERIFY(pc.socket.state() == QAbstractSocket::ConnectedState);
        pc.socket.write(data);
        QTRY_COMPARE_WITH_TIMEOUT(pc.received.size(), data.size(), 30000);
        QVERIFY(pc.received == data);
        QCOMPARE(target.received(), data.size());
        // With Echo, both directions carry data.size(). TakeTraffic reports what reached the
        // computer and resets the count, while bytesOut is not reset by reading it.
        QCOMPARE(proxy_->TakeTraffic(kInternet), quint64(data.size()));
        QCOMPARE(proxy_->TakeTraffic(kInternet), quint64(0));  // taken once
        QCOMPARE(proxy_->bytesOut(kInternet), quint64(data.size()));
    }

    // The target writes 2 MiB and closes at once. The relay must pass everything on before it
    // closes the computer's side.
    void targetsLastBytesArriveBeforeTheClose() {
        Target target(Target::Answer::Silent);
        Computer pc(kInternet, map(target.port()));
        QTRY_COMPARE(target.accepted(), 1);
        const QByteArray data = pattern(2 * 1024 * 1024);
        target.last().write(data);
        target.last().disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(pc.cut(), 30000);
        // Compared only after the cut, so bytes dropped at the close would show as a shorter
        // total.
        QCOMPARE(pc.received.size(), data.size());
        QCOMPARE(proxy_->TakeTraffic(kInternet), quint64(data.size()));
        // Both of the relay's ends must be closed once the exchange is over.
        QTRY_COMPARE(proxy_->openSockets(), 0);
    }

    // A target that reads the request to its end before it answers, which a Qt socket cannot.
    void computerThatFinishedSendingStillGetsTheAnswer() {
        // A raw blocking socket is used so the target can read until end of stream before
        // answering.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
        QVERIFY(::listen(listener, 1) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        Computer pc(kInternet, map(ntohs(address.sin_port)));
        QVERIFY(pc.socket.waitForConnected(5000));
        pc.socket.write("GET / HTTP/1.0\r\n\r\n");
        // Once the request has left, the computer's sending half is shut (next line), giving the
        // relay an end of input to forward.
        QVERIFY(pc.socket.waitForBytesWritten(5000));
        ::shutdown(int(pc.socket.socketDescriptor()), SHUT_WR);

        // Blocks until the relay's outgoing connection reaches the listener, which is closed right
        // after, having served its one connection.
        const int served = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        QVERIFY(served >= 0);
        QByteArray request;
        char piece[64];
        // recv returning 0 proves the relay passed the computer's half-close on to the target
        // instead of closing the whole connection.
        for (ssize_t n; (n = ::recv(served, piece, sizeof piece, 0)) > 0;) {
            request.append(piece, n);
        }
        QCOMPARE(request, QByteArray("GET / HTTP/1.0\r\n\r\n"));
        const QByteArray answer = pattern(300 * 1024);
        QCOMPARE(::send(served, answer.constData(), size_t(answer.size()), 0),
                 ssize_t(answer.size()));
        ::close(served);

        // The computer finished sending long before this, yet it must still receive all 300 KiB.
        QTRY_VERIFY_WITH_TIMEOUT(pc.cut(), 30000);
        QVERIFY(pc.received == answer);
        QCOMPARE(proxy_->TakeTraffic(kInternet), quint64(answer.size()));
        QTRY_COMPARE(proxy_->openSockets(), 0);
    }

    void refusedAtOnceAndCountedNowhere_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("computer without an internet session") << kNoInternet << false;
        QTest::newRow("address that is no club computer") << kUnknown << false;
        // Stop is called before the connection is made, so the listener from map may still accept
        // the connection, but nothing is relayed.
        QTest::newRow("relay stopped") << kInternet << true;
    }
    void refusedAtOnceAndCountedNowhere() {
        QFETCH(QString, address);
        QFETCH(bool, stopped);
        if (stopped) {
            proxy_->Stop();
        }
        Target target(Target::Answer::Echo);
        Computer pc(address, map(target.port()));
        pc.socket.write("GET / HTTP/1.0\r\n\r\n");
        QTRY_VERIFY(pc.cut());
        // The refusal happens before any outgoing connection, so the target never sees one.
        QCOMPARE(target.accepted(), 0);
        QVERIFY(pc.received.isEmpty());
        QCOMPARE(proxy_->TakeTraffic(address), quint64(0));
        QCOMPARE(proxy_->bytesOut(address), quint64(0));
        QCOMPARE(proxy_->openSockets(), 0);
    }

    void blockCutsAtTheNextRead_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("session ended by itself") << false;
        QTest::newRow("session stopped at the desk") << true;
    }
    void blockCutsAtTheNextRead() {
        QFETCH(bool, reset);
        Target target(Target::Answer::Silent);
        Computer pc(kInternet, map(target.port()));
        QTRY_COMPARE(target.accepted(), 1);
        target.last().write(pattern(1000));
        QTRY_COMPARE(pc.received.size(), 1000);
        // Blocking does not close idle connections; the cut comes only when the relay next has
        // data to move.
        proxy_->BlockIP(kInternet);
        if (reset) {
            proxy_->ResetTraffic(kInternet);
        }
        QVERIFY(!pc.cut());  // an idle connection waits for its next read
        // These 500 bytes wake the relay, which then cuts instead of forwarding them, so the
        // computer stays at 1000.
        target.last().write(pattern(500));
        QTRY_VERIFY(pc.cut());
        QCOMPARE(pc.received.size(), 1000);
        // ResetTraffic discards the 1000 bytes counted but not yet taken; without it they are
        // still there to take.
        QCOMPARE(proxy_->TakeTraffic(kInternet), reset ? quint64(0) : quint64(1000));
        QTRY_COMPARE(proxy_->openSockets(), 0);
        // and a new connection is refused
        Computer again(kInternet, map(target.port()));
        // The refusal comes before any outgoing connection, so accepted stays at 1.
        QTRY_VERIFY(again.cut());
        QCOMPARE(target.accepted(), 1);
    }

    void unreachableTargetCutsTheComputer() {
        quint16 closedPort = 0;
        {
            // The probe's port is freed when it goes out of scope, leaving a port where nothing
            // listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        Computer pc(kInternet, map(closedPort));
        pc.socket.write("hello");
        // The relay cannot reach the target and cuts the computer, leaving no half-open pair
        // behind.
        QTRY_VERIFY(pc.cut());
        QTRY_COMPARE(proxy_->openSockets(), 0);
        QCOMPARE(proxy_->TakeTraffic(kInternet), quint64(0));
    }

    void badMappingsLeaveTheOthersWorking() {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        Target target(Target::Answer::Echo);
        const TProxy::Listening busy =
            proxy_->AddMapping(taken.serverPort(), QStringLiteral("127.0.0.1"), target.port());
        // A port already held by another listener must be refused.
        QVERIFY2(!busy.error.isEmpty(), "a taken port must be refused");
        const TProxy::Listening noAddress =
            proxy_->AddMapping(0, QStringLiteral("proxy.example"), target.port());
        // A host that is not an address must be refused, with an error naming it.
        QVERIFY(noAddress.error.contains(QStringLiteral("proxy.example")));

        // Earlier refusals leave the relay able to add and serve a new mapping.
        Computer pc(kInternet, map(target.port()));
        pc.socket.write("still here");
        QTRY_COMPARE(pc.received, QByteArray("still here"));
    }

    // One computer may hold only so many connections; the others are not held back, and a
    // closed connection makes room again.
    void oneComputerCannotHoardTheRelay() {
        const QString neighbour = QStringLiteral("127.0.0.4");
        proxy_->AddIP(neighbour);
        proxy_->AllowIP(neighbour);
        proxy_->setConnectionsPerComputer(5);
        // Checked before relying on the cap of 5.
        QVERIFY(proxy_->limits().descriptors > 6);
        Target target(Target::Answer::Echo);
        const quint16 port = map(target.port());
        std::vector<std::unique_ptr<Computer>> hoard;
        for (int i = 0; i < 8; ++i) {
            hoard.push_back(std::make_unique<Computer>(kInternet, port));
            // one at a time, so that which ones are refused is certain
            if (i < 5) {
                // The first five are each accepted by the target before the next one opens.
                QTRY_COMPARE(target.accepted(), i + 1);
            } else {
                // The sixth to eighth are cut.
                QTRY_VERIFY(hoard.back()->cut());
            }
        }
        Computer other(neighbour, port);
        other.socket.write("mine");
        QTRY_COMPARE(other.received, QByteArray("mine"));
        hoard.front()->socket.abort();
        // After one abort, 4 hoarded connections plus the neighbour's 1 are open. Each has two
        // relay sockets, giving 2 * 5 = 10.
        QTRY_COMPARE(proxy_->openSockets(), 2 * 5);
        Computer again(kInternet, port);
        again.socket.write("again");
        QTRY_COMPARE(again.received, QByteArray("again"));
    }

    // How fast a computer may open connections: a burst, then the refill, never above the burst.
    void paceOfNewConnections_data() {
        QTest::addColumn<QList<qint64>>("moments");
        QTest::addColumn<QList<bool>>("taken");
        // 4 a second, a burst of 2
        QTest::newRow("burst, then refused")
            << QList<qint64>{0, 0, 0, 1} << QList<bool>{true, true, false, false};
        // At 4 a second, one connection is refilled every 250 ms, so the third attempt passes and
        // the fourth does not.
        QTest::newRow("a quarter second refills one")
            << QList<qint64>{0, 0, 250, 250} << QList<bool>{true, true, true, false};
        // 60 s would refill 240, but the count stops at the burst of 2.
        QTest::newRow("a long pause refills only the burst")
            << QList<qint64>{0, 0, 60000, 60000, 60000}
            << QList<bool>{true, true, true, true, false};
        // Stepping back to 0 gives nothing, and returning to 1000 gives nothing either: the lost
        // second is not counted twice.
        QTest::newRow("a clock that goes back takes nothing")
            << QList<qint64>{1000, 1000, 0, 1000} << QList<bool>{true, true, false, false};
    }
    void paceOfNewConnections() {
        QFETCH(QList<qint64>, moments);
        QFETCH(QList<bool>, taken);
        ConnectionPace pace;
        for (int i = 0; i < moments.size(); ++i) {
            QCOMPARE(pace.take(moments[i], 4, 2), taken[i]);
        }
    }

    // A computer that opens connections faster than its pace is refused the surplus until the
    // pace allows again, and the others are not held back meanwhile.
    void connectionsBeyondThePaceAreRefused() {
        // A frozen clock keeps the pace from refilling on its own during the test.
        proxy_->setClock(fixedClock);
        const QString neighbour = QStringLiteral("127.0.0.4");
        proxy_->AddIP(neighbour);
        proxy_->AllowIP(neighbour);
        proxy_->setConnectionsPerComputer(3);
        Target target(Target::Answer::Echo);
        const quint16 port = map(target.port());
        // One at a time, each closed before the next: only the pace can refuse.
        const auto through = [&](const QString& from) {
            Computer pc(from, port);
            pc.socket.write("x");
            // QTRY macros return on failure, which cannot compile inside a lambda returning bool.
            // Each one is wrapped in a lambda of its own.
            [&] { QTRY_VERIFY(pc.received == "x" || pc.cut()); }();
            const bool relayed = pc.received == "x";
            pc.socket.abort();
            // Waiting for the relay to close both ends before the next attempt keeps the
            // per-computer cap of 3 from refusing.
            [&] { QTRY_COMPARE(proxy_->openSockets(), 0); }();
            return relayed;
        };
        for (int i = 0; i < 3; ++i) {
            QVERIFY(through(kInternet));
        }
        // Three quick connections used the whole burst, so the fourth is refused.
        QVERIFY(!through(kInternet));
        // The neighbour has its own pace and is not held back by the first computer's.
        QVERIFY(through(neighbour));
        // At 3 a second, 334 ms is 1.002 of a connection, enough for exactly one.
        fixedNow += 334;  // a third of a second gives one more
        QVERIFY(through(kInternet));
        QVERIFY(!through(kInternet));
    }

    // Peers that vanish in every way a peer can: nothing stays open behind them.
    void abandonedConnectionsLeaveNothingOpen() {
        // Waves of a hundred at once: the pace of new connections must let them all through.
        proxy_->setConnectionsPerComputer(1000);
        Target target(Target::Answer::Echo);
        const quint16 port = map(target.port());
        {
            // The first connection makes Qt open what it keeps for the rest of the program.
            Computer first(kInternet, port);
            first.socket.write("x");
            QTRY_COMPARE(first.received, QByteArray("x"));
        }
        // The count is taken only after the relay has closed its ends, so the baseline holds no
        // relay sockets.
        QTRY_COMPARE(proxy_->openSockets(), 0);
        const int descriptorsBefore = openDescriptors();
        const int kWaves = 10;
        const int kPerWave = 100;
        for (int wave = 0; wave < kWaves; ++wave) {
            std::vector<std::unique_ptr<Computer>> pcs;
            for (int i = 0; i < kPerWave; ++i) {
                pcs.push_back(std::make_unique<Computer>(kInternet, port));
            }
            for (int i = 0; i < kPerWave; ++i) {
                Computer& pc = *pcs[size_t(i)];
                // Five ways to vanish. The rows where i % 5 is 3 or 4 send nothing; of these, row
                // 3 is aborted and row 4 closes normally.
                switch (i % 5) {
                    case 0:  // gone before it was taken over
                        pc.socket.abort();
                        break;
                    case 1:  // sends, then resets
                        pc.socket.write(pattern(5000));
                        break;
                    case 2:  // closes its sending half and waits
                        if (pc.socket.waitForConnected(5000)) {
                            ::shutdown(int(pc.socket.socketDescriptor()), SHUT_WR);
                        }
                        break;
                    default:  // sends nothing at all
                        break;
                }
            }
            // Lets the event loop run so connections form and data starts moving before the peers
            // leave.
            QTest::qWait(20);
            for (int i = 0; i < kPerWave; ++i) {
                Computer& pc = *pcs[size_t(i)];
                // Rows 1 and 3 reset their connections; all others close normally.
                if (i % 5 == 1 || i % 5 == 3) {
                    pc.socket.abort();
                } else {
                    pc.socket.disconnectFromHost();
                }
            }
            pcs.clear();
            // After each wave, every relay socket must be gone before the next wave opens.
            QTRY_COMPARE_WITH_TIMEOUT(proxy_->openSockets(), 0, 30000);
        }
        // Some connections reached the target, so descriptors on the target's side were opened and
        // must close too.
        QVERIFY(target.accepted() > 0);
        // the target's ends close too once the relay has closed its side
        QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(), descriptorsBefore, 30000);
    }
};

// QCoreApplication is enough; none of these tests needs a GUI.
QTEST_GUILESS_MAIN(TestProxy)
#include "tst_proxy.moc"
