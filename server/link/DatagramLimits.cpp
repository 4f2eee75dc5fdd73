#include "link/DatagramLimits.h"

#include "protocol/Wire.h"

namespace zk {

DatagramLimits::Kind DatagramLimits::kindOf(const QString& name) {
    if (name == wire::kPingAnswer) {
        return Kind::Ping;
    }
    if (name == wire::kRestarting) {
        return Kind::Restarting;
    }
    if (name == wire::kRetGetExtendedInfo) {
        return Kind::ExtendedInfo;
    }
    if (name == wire::kRetGetHardware) {
        return Kind::Hardware;
    }
    if (name == wire::kRetTasksList) {
        return Kind::Tasks;
    }
    if (name == wire::kRetInfo) {
        return Kind::Info;
    }
    return name.startsWith(wire::kAuthPrefix) ? Kind::Logon : Kind::Other;
}

int DatagramLimits::perMinute(Kind kind) {
    // A club client answers a ping every tick and says what it is when it starts; a person types
    // a few texts a minute; the customer's logon screen asks a little more.
    switch (kind) {
        case Kind::Ping:
        case Kind::Logon:
            return 60;
        case Kind::Restarting:
        case Kind::ExtendedInfo:
        case Kind::Hardware:
        case Kind::Tasks:
            return 10;
        case Kind::Info:
        case Kind::Other:
            break;
    }
    return 30;
}

bool DatagramLimits::admit(int computerId, const QString& name, qint64 nowMs) {
    const Kind kind = kindOf(name);
    std::deque<qint64>& times = sent_[qint64(computerId) * 8 + int(kind)];
    while (!times.empty() && times.front() <= nowMs - kWindowMs) {
        times.pop_front();
    }
    if (int(times.size()) >= perMinute(kind)) {
        ++dropped_;
        return false;
    }
    times.push_back(nowMs);
    return true;
}

}  // namespace zk
