// Ends the club client and its watchdog on this computer, for instance before they are updated
// or removed. Prints nothing when all are gone; otherwise names each process it could not end
// and exits with status 1.
#include "zkkill/ClubClientTerminator.h"

#include <cstdio>
#include <system_error>

namespace {

// Long enough for the client to close its files and say goodbye to the server.
constexpr std::chrono::milliseconds kGrace{3000};

}  // namespace

int main() {
    zk::ClubClientTerminator terminator(kGrace);
    try {
        if (terminator.run()) {
            return 0;
        }
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "zkkill: cannot list the running processes: %s\n", error.what());
        return 1;
    }
    for (const auto& failure : terminator.failures()) {
        std::fprintf(stderr, "zkkill: process %d (%s) not ended: %s\n",
                     static_cast<int>(failure.pid), failure.name.c_str(), failure.reason.c_str());
    }
    return 1;
}
