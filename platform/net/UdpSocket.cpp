/*
 * Implements the receiver's socket calls on POSIX sockets. An IPv4 UDP socket is opened, bound to
 * every local address and optionally made non-blocking. It is then read one datagram at a time and
 * closed. After a failed receive, errno is checked for would-block.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace udp {

Socket openSocket() {
    // SOCK_CLOEXEC keeps the descriptor from passing into programs started with exec.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return fd < 0 ? invalidSocket : fd;
}

bool bindAnyAddress(Socket socket, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

int closeSocket(Socket socket) {
    return ::close(socket) == 0 ? 0 : -1;
}

int setNonBlocking(Socket socket, bool nonBlocking) {
    // The flags are read, one bit is changed and they are written back, so the other status flags
    // stay as they were.
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return -1;
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, wanted) == 0 ? 0 : -1;
}

long receiveDatagram(Socket socket, unsigned char *buffer, std::size_t capacity) {
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // Linux cuts an oversized datagram to the buffer without failing; MSG_TRUNC makes it
    // answer the real length so the caller can tell (Windows fails with WSAEMSGSIZE instead).
    const ssize_t received = ::recvfrom(socket, buffer, capacity, MSG_TRUNC,
                                        reinterpret_cast<sockaddr *>(&sender), &senderLength);
    return received < 0 ? -1 : static_cast<long>(received);
}

bool lastErrorWasWouldBlock() {
    // Both are checked because POSIX lets them differ. No later call may change errno before this
    // is asked.
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace udp
