#pragma once

// The socket calls of the tracking receiver. On Windows these map one to one onto socket,
// bind, recvfrom, closesocket, ioctlsocket(FIONBIO) and WSAGetLastError() == WSAEWOULDBLOCK;
// here they run on POSIX sockets. Only this header and UdpSocket.cpp know which.

#include <cstddef>
#include <cstdint>

namespace udp {

using Socket = int;
constexpr Socket invalidSocket = -1;

// An IPv4 UDP socket, or invalidSocket.
Socket openSocket();

// Binds to every local address on the port. No socket options are set (no address reuse).
bool bindAnyAddress(Socket socket, std::uint16_t port);

// Answers 0 on success, like closesocket.
int closeSocket(Socket socket);

// The non-blocking switch (FIONBIO). Answers 0 on success.
int setNonBlocking(Socket socket, bool nonBlocking);

// Takes one datagram into buffer, fetching the sender's address (which nobody reads).
// Answers the datagram's real length, which exceeds capacity when the datagram did not fit
// (its tail is then lost), or -1 on failure; see lastErrorWasWouldBlock.
long receiveDatagram(Socket socket, unsigned char *buffer, std::size_t capacity);

// True when the last failed call failed only because nothing was queued on a non-blocking
// socket. Ask right after the failure.
bool lastErrorWasWouldBlock();

} // namespace udp
