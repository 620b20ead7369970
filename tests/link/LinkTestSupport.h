#pragma once

// Test-side helpers of the tracking link: datagram builders, a UDP sender to 127.0.0.1, a
// receiver on a free port and a capture of standard output.

#include "TrackingReceiver.h"
#include "TrackingRecords.h"

#include "StdoutCapture.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>

// "DMC01", a zero byte, the record type and the encoding.
QByteArray datagramHeader(char type, char encoding);
QByteArray binaryDatagram(const vkxCameraParams &params);
QByteArray binaryDatagram(const vkxCameraConstants &constants);
QByteArray textDatagram(char type, const QByteArray &text);

// A binary matrix-form parameter record whose recordId and frame count are id.
vkxCameraParams numberedParams(std::uint32_t id);
vkxCameraConstants sensorConstants(double width, double height);

// Sends datagrams from a socket of its own to 127.0.0.1.
class UdpSender {
public:
    UdpSender();
    ~UdpSender();
    UdpSender(const UdpSender &) = delete;
    UdpSender &operator=(const UdpSender &) = delete;
    bool send(std::uint16_t port, const QByteArray &datagram);

private:
    int socketFd;
};

// A port that was free a moment ago (bound on 127.0.0.1 to port 0, then released). Another
// test process may take it before it is opened, so every open on it is confirmed and another
// port tried, up to portAttempts in all.
std::uint16_t freePort();
constexpr int portAttempts = 20;
// Opens a receiver on a free port, retrying when a parallel test took it first; 0 on failure.
std::uint16_t openOnFreePort(vkxHandle *handle);
// Whether a UDP socket of this process is bound to port: right after a worker opened a port
// found free, whether the worker holds it (a port another process took first shows no socket
// here). Unlike the console, which holds back a failure repeated within a second, it cannot
// miss a second failed open.
bool boundHere(std::uint16_t port);
// Runs job on the thread of context and returns when it has run. Qt's queue hands a call over
// with locks that ThreadSanitizer cannot see, so the job itself travels through a standard mutex,
// which orders what the caller wrote before the call and what the job wrote for the caller.
void runOnThreadOf(QObject *context, std::function<void()> job);
// Waits (without sleeping) until the receiver's socket holds a datagram; false after 5 s.
bool waitForDatagram(vkxHandle handle);
