/*
 * Builds the datagrams the link tests feed to the tracking receiver, sends them over loopback UDP,
 * finds and opens free ports, checks which ports this process holds, and runs work on another
 * object's thread. A datagram is an eight-byte header followed by either the raw bytes of a record
 * struct or text. freePort lets the kernel pick a number, openOnFreePort retries vkxNetOpen on
 * fresh numbers, and boundHere scans the process's own descriptors. runOnThreadOf passes its job
 * through one file-scope slot guarded by a mutex.
 */
#include "LinkTestSupport.h"

#include "TrackingReceiverState.h"

#include <QMetaObject>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray datagramHeader(char type, char encoding) {
    // The length argument keeps exactly five bytes with no terminator; the three appends make
    // eight in all, for example "DMC01", a zero byte, 'P' and 'B' for a binary parameter record.
    QByteArray header("DMC01", 5);
    header.append('\0').append(type).append(encoding);
    return header;
}

QByteArray binaryDatagram(const vkxCameraParams &params) {
    // The struct is copied byte for byte in this machine's layout, padding included.
    return datagramHeader('P', 'B') +
           QByteArray(reinterpret_cast<const char *>(&params), sizeof params);
}

QByteArray binaryDatagram(const vkxCameraConstants &constants) {
    return datagramHeader('C', 'B') +
           QByteArray(reinterpret_cast<const char *>(&constants), sizeof constants);
}

QByteArray textDatagram(char type, const QByteArray &text) {
    return datagramHeader(type, 'A') + text;
}

vkxCameraParams numberedParams(std::uint32_t id) {
    vkxCameraParams params{};
    params.recordId = id;
    // Sets k = 0, 5, 10, 15: the diagonal of a 4 x 4 matrix stored row by row, so the pose is the
    // identity.
    for (int k = 0; k < 16; k += 5)
        params.poseValues[k] = 1.0;
    params.lensValue = 35.0;
    params.timecodeFrames = id;
    return params;
}

vkxCameraConstants sensorConstants(double width, double height) {
    vkxCameraConstants constants{};
    constants.imageWidth = 1920;
    constants.imageHeight = 1080;
    constants.sensorWidth = width;
    constants.sensorHeight = height;
    return constants;
}

namespace {
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}
} // namespace

// The result of setsockopt is not checked, so a refused buffer size leaves the default in place.
UdpSender::UdpSender() : socketFd(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    // Large bursts of big datagrams must not be dropped on the sending side.
    const int size = 1 << 20;
    ::setsockopt(socketFd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

UdpSender::~UdpSender() {
    ::close(socketFd);
}

bool UdpSender::send(std::uint16_t port, const QByteArray &datagram) {
    const sockaddr_in address = loopback(port);
    const auto sent = ::sendto(socketFd, datagram.constData(), std::size_t(datagram.size()), 0,
                               reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // A partial send and a failed one (-1) both give false.
    return sent == datagram.size();
}

std::uint16_t freePort() {
    // If the socket or bind fails, the port stays 0; the number found is released again by close
    // before it is returned.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::uint16_t openOnFreePort(vkxHandle *handle) {
    for (int attempt = 0; attempt < portAttempts; ++attempt) {
        const std::uint16_t port = freePort();
        // A 0 from freePort is skipped, and the loop moves on to a fresh number.
        if (port && vkxNetOpen(port, handle) == vkxNetOk)
            return port;
    }
    return 0;
}

bool boundHere(std::uint16_t port) {
    // Each entry names one open descriptor of this process; if the directory cannot be listed, no
    // port counts as bound.
    DIR *descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return false;
    bool bound = false;
    while (const dirent *entry = ::readdir(descriptors)) {
        char *end = nullptr;
        // Names that are not wholly decimal digits are skipped.
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue; // "." and ".."
        int type = 0;
        socklen_t typeLength = sizeof type;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // Descriptors that are not sockets fail SO_TYPE and are skipped, as is the directory
        // stream's own descriptor; only IPv4 datagram sockets are compared.
        if (::getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 ||
            type != SOCK_DGRAM ||
            ::getsockname(int(fd), reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            address.ss_family != AF_INET)
            continue;
        if (ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port) == port) {
            bound = true;
            break;
        }
    }
    ::closedir(descriptors);
    return bound;
}

bool waitForDatagram(vkxHandle handle) {
    pollfd watched{handle->udpSocket, POLLIN, 0};
    // Waits at most 5000 ms; a timeout (0) and an error (-1) both give false.
    return ::poll(&watched, 1, 5000) == 1;
}

namespace {
std::mutex pendingJobMutex;
// Holds one job at a time, so overlapping calls of runOnThreadOf would replace each other's job.
std::function<void()> pendingJob;
} // namespace

// Blocking queued delivery needs context to live on a thread other than the caller's, or the call
// never returns.
void runOnThreadOf(QObject *context, std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(pendingJobMutex);
        pendingJob = std::move(job);
    }
    // Captures nothing, so Qt's queue carries no data of ours across the threads.
    QMetaObject::invokeMethod(
        context,
        [] {
            // The job runs with the mutex held and the slot is emptied afterwards, so it holds no
            // job once the call returns.
            std::lock_guard<std::mutex> lock(pendingJobMutex);
            pendingJob();
            pendingJob = nullptr;
        },
        Qt::BlockingQueuedConnection);
    std::lock_guard<std::mutex> lock(pendingJobMutex); // orders the job's writes before ours
}
