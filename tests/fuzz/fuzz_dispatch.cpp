// libFuzzer target: any datagram, from a club computer's address or a stranger's, through the
// decoder and the dispatch of the whole server (customer logon and task lists included), with two
// computers and no database.
#include "assembly/ClubServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

class Silent final : public zk::Beeper {
public:
    void play(const QVector<zk::Tone>&) override {}
};

class Still final : public zk::Clock {
public:
    zk::TDateTime localNow() const override { return zk::TDateTime::encode(2026, 12, 14, 12, 0); }
};

struct Server {
    QTemporaryDir home;
    Still clock;
    Silent beeper;
    zk::ClubServer server{clock, zk::ZkRegistry(home.filePath(QStringLiteral("z.conf"))), beeper};

    Server() {
        for (int n = 1; n <= 2; ++n) {
            zk::TComputer c;
            c.id = n;
            c.number = n;
            c.ip = QStringLiteral("127.0.0.%1").arg(n + 1);
            server.club().computers().add(c);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_dispatch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Server server;
    const QByteArray payload(reinterpret_cast<const char*>(data), int(size));
    // The first byte picks the sender, so strangers are fuzzed too.
    const QString sender =
        size > 0 && data[0] % 4 == 0 ? QStringLiteral("10.1.2.3") : QStringLiteral("127.0.0.2");
    server.server.link().handleDatagram(payload, sender);
    return 0;
}
