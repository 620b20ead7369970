#pragma once

// The socket calls of the receiver served from a script instead of the network, so the fuzz
// entry point can drive the real drain with any datagrams, oversized ones included, and
// without a system call. Link ScriptedSocket.cpp in place of the platform's UdpSocket.cpp.

#include <cstddef>
#include <vector>

struct ScriptedDatagram {
    std::vector<unsigned char> bytes;
    std::size_t length; // the length on the wire; bytes beyond bytes.size() are left unset
};

// The datagrams the socket holds, in order, count of them in all: the list over and over.
// Once they are taken, every receive would block, or fails as a broken socket does when
// failAtEnd is set.
void scriptSocket(const std::vector<ScriptedDatagram> *datagrams, std::size_t count,
                  bool failAtEnd);
// How many of them the receiver has taken.
std::size_t scriptedDatagramsTaken();
