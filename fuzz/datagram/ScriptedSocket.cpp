/*
 * Replaces the UDP layer with a script held in shared globals: scriptSocket sets the script, the
 * count and the failure mode and resets the taken counter, which receiveDatagram advances and
 * scriptedDatagramsTaken reports.
 */
#include "ScriptedSocket.h"
#include "UdpSocket.h"

#include <algorithm>
#include <cstring>

namespace {
const std::vector<ScriptedDatagram> *script = nullptr;
std::size_t scriptLength = 0;
std::size_t taken = 0;
bool failAtEnd = false;
bool lastFailureWouldBlock = true;
} // namespace

void scriptSocket(const std::vector<ScriptedDatagram> *datagrams, std::size_t count, bool fail) {
    script = datagrams;
    // An empty script gets count 0, so receiveDatagram never reaches its modulo by the script
    // size.
    scriptLength = datagrams->empty() ? 0 : count;
    taken = 0;
    failAtEnd = fail;
}

std::size_t scriptedDatagramsTaken() {
    return taken;
}

namespace udp {

Socket openSocket() {
    return 3;
}
bool bindAnyAddress(Socket, std::uint16_t) {
    return true;
}
int closeSocket(Socket) {
    return 0;
}
int setNonBlocking(Socket, bool) {
    return 0;
}

long receiveDatagram(Socket, unsigned char *buffer, std::size_t capacity) {
    if (taken == scriptLength) {
        // Once the count is used up, every call fails: as would-block, or as a real error when
        // failAtEnd is set.
        lastFailureWouldBlock = !failAtEnd;
        return -1;
    }
    const ScriptedDatagram &datagram = (*script)[taken++ % script->size()];
    // As the platform does: the datagram cut to the buffer, its real length answered.
    const std::size_t copied = std::min({datagram.length, capacity, datagram.bytes.size()});
    if (copied > 0)
        std::memcpy(buffer, datagram.bytes.data(), copied);
    return static_cast<long>(datagram.length);
}

bool lastErrorWasWouldBlock() {
    return lastFailureWouldBlock;
}

} // namespace udp
