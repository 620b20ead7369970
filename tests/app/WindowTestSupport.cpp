/*
 * Finds the window's grids and cells by walking its layouts, builds numbered pose records, and
 * sends them to the window over UDP. The window's latest sample carrying the record's count as its
 * frame timecode is what shows that a send arrived. Because moveToFreePort and sendSample only
 * wait for that timecode to match, a count equal to the one already shown passes at once.
 */
#include "WindowTestSupport.h"

#include "MainWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QGridLayout *mainGrid(const MainWindow &window) {
    QLayout *outer = window.centralWidget() ? window.centralWidget()->layout() : nullptr;
    if (!outer || outer->count() < 1)
        return nullptr;
    // The main grid must be the first item of the central widget's layout; if that item is a
    // widget or a layout other than a grid, the result is nullptr.
    return qobject_cast<QGridLayout *>(outer->itemAt(0)->layout());
}

QGridLayout *imageGrid(const MainWindow &window) {
    return qobject_cast<QGridLayout *>(window.imageSettingsGroup->layout());
}

QWidget *cellWidget(QGridLayout *grid, int row, int column) {
    QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}

vkxCameraParams paramsAt(std::uint32_t count) {
    vkxCameraParams params = numberedParams(count);
    params.poseValues[12] = count * 0.01; // translation column of the column-major matrix
    params.poseValues[13] = 1.5;
    params.poseValues[14] = count * -0.02;
    // For count 1000 the focus distance is 3.0, and the translation is (10, 1.5, -20).
    params.focusDistance = 2.0 + count * 0.001;
    return params;
}

std::uint16_t moveToFreePort(MainWindow &window, UdpSender &sender) {
    // Probe counts start high and only grow, so each probe differs from every earlier latest
    // sample, and a match can only come from the probe just sent.
    std::uint32_t probe = 900000;
    // Up to 10 ports with 50 rounds of 100 ms each: about 5 s per port and 50 s overall before
    // giving up with 0.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::uint16_t port = freePort();
        // A failed port lookup still uses up one of the ten attempts.
        if (!port)
            continue;
        window.portSpin->setValue(port);
        // Datagrams sent before the worker has opened the port are lost, so probe until one
        // arrives; a port that another process took never delivers.
        for (int round = 0; round < 50; ++round) {
            ++probe;
            sender.send(port, binaryDatagram(paramsAt(probe)));
            if (QTest::qWaitFor(
                    [&] { return window.latestSample.timecodeFrames == std::int32_t(probe); }, 100))
                return port;
        }
    }
    return 0;
}

bool sendSample(MainWindow &window, UdpSender &sender, std::uint16_t port, std::uint32_t count) {
    // A failed send returns false without waiting.
    if (!sender.send(port, binaryDatagram(paramsAt(count))))
        return false;
    return QTest::qWaitFor(
        [&] { return window.latestSample.timecodeFrames == std::int32_t(count); }, 10000);
}

// If socket() fails, fd is -1, so every tryHold() fails its bind.
PortHolder::PortHolder(std::uint16_t port)
    : fd(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)), port(port) {}

PortHolder::~PortHolder() {
    ::close(fd);
}

bool PortHolder::tryHold() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    // Binding to INADDR_ANY makes this socket collide with a receiver on any local address for the
    // same port.
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

void clickCheckBox(QCheckBox *box) {
    // The click lands 8 pixels in from the left edge, at half the box's height.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}
