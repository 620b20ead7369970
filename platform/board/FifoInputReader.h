#pragma once

// The virtual board's inputs: a FIFO read on a thread of its own. The FIFO is held open for
// reading and writing, so the close of one writer is no end of input and every later writer is
// read as well (`echo "1 1" > fifo`, again and again from a shell). The thread sleeps in poll()
// until bytes or the stop request arrive.

#include "InputLineReader.h"

#include <functional>
#include <string>
#include <thread>

class FifoInputReader {
public:
    using ChangeHandler = std::function<void(const InputChange &change)>;

    // onChange is called on the reading thread for every valid line.
    explicit FifoInputReader(ChangeHandler onChange);
    // Stops the reading thread and waits for it; a change being handled is finished first.
    ~FifoInputReader();
    FifoInputReader(const FifoInputReader &) = delete;
    FifoInputReader &operator=(const FifoInputReader &) = delete;

    // Makes the FIFO when nothing exists at path, opens it and starts reading. False when the
    // path holds something other than a FIFO or the FIFO cannot be made, opened or read.
    bool start(const std::string &path);

private:
    void run();
    void closeAll();

    ChangeHandler onChange;
    int fifoFd = -1;
    int wakeFds[2] = {-1, -1}; // a byte written to [1] ends the reading thread
    std::thread thread;
};
