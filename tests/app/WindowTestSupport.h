#pragma once

// Test-side helpers for the main window: reaching its cells through the layouts, moving its
// tracking receiver to a free port, feeding it samples over UDP on 127.0.0.1, and holding the
// fixed start port that the window tests and the program take turns with.

#include "LinkTestSupport.h"

#include <QString>
#include <cstdint>

class MainWindow;
class QGridLayout;
class QWidget;

// The window's main grid and the grid inside the image settings group.
QGridLayout *mainGrid(const MainWindow &window);
QGridLayout *imageGrid(const MainWindow &window);
QWidget *cellWidget(QGridLayout *grid, int row, int column);

// A binary parameter record whose frame count is `count`, with a position and a focus distance
// that differ from count to count.
vkxCameraParams paramsAt(std::uint32_t count);

// Sets the port box to a free port and confirms that samples sent there reach the window,
// trying another port when a parallel test took the first. Returns the port, 0 on failure.
// Afterwards the window's latest sample is a probe sample.
std::uint16_t moveToFreePort(MainWindow &window, UdpSender &sender);

// Sends one parameter record and waits until the window has taken it as its latest sample.
bool sendSample(MainWindow &window, UdpSender &sender, std::uint16_t port, std::uint32_t count);

// Holds a UDP port on every address, as the window's receiver would, from a successful
// tryHold() on while it lives.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t port);
    ~PortHolder();
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;
    // False while another socket holds the port.
    bool tryHold();

private:
    int fd;
    std::uint16_t port;
};

class QCheckBox;
// A click on a check box's indicator, where the operator clicks (a box spanning both columns
// takes clicks only on its indicator and text, not in its middle).
void clickCheckBox(QCheckBox *box);
