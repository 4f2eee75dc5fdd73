/*
 * Sends `state` as one datagram over a fresh Unix socket to the address in NOTIFY_SOCKET. It
 * returns an empty string when the variable is unset or empty or when the datagram went out, and
 * the error text otherwise.
 */
#include "desktop/ServiceManagerNotice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zk::cl {

QString ServiceManagerNotice::send(const QByteArray& state) {
    const QByteArray socketName = qgetenv("NOTIFY_SOCKET");
    if (socketName.isEmpty()) {
        return QString();
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name as long as sun_path is refused, so the zero-initialised buffer always keeps a
    // terminating byte.
    if (socketName.size() >= qsizetype(sizeof(address.sun_path)) ||
        (socketName[0] != '/' && socketName[0] != '@')) {
        return QStringLiteral("NOTIFY_SOCKET is no socket's name");
    }
    std::memcpy(address.sun_path, socketName.constData(), socketName.size());
    // "@" names a socket in the abstract namespace, which starts with a zero byte.
    if (address.sun_path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + socketName.size());
    const bool sent = sendto(fd, state.constData(), state.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&address), length) >= 0;
    // errno is kept before close(), which may overwrite it.
    const int error = errno;
    close(fd);
    return sent ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace zk::cl
