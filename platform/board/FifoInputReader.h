#pragma once

// The virtual board's inputs: a FIFO read on a thread of its own. Only a FIFO the user who runs
// the program owns, that nobody else may write to, is used: anyone who can write to it can press
// the board's inputs. Each writer's lines are its own: when the last writer closes, a line it left
// unfinished is refused instead of being joined to the next writer's line, and the FIFO is opened
// afresh for the next writer (`echo "1 1" > fifo`, again and again from a shell). The thread sleeps
// in poll() until bytes, a writer's close or the stop request arrive.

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

    // Makes the FIFO (for the current user only) when nothing exists at path, opens it without
    // following a symbolic link and starts reading. False, after one line on standard error naming
    // the path and the reason, when the path is refused or cannot be read.
    bool start(const std::string &path);

private:
    void run();
    bool reopen();
    void closeAll();

    ChangeHandler onChange;
    int fifoFd = -1;
    int wakeFds[2] = {-1, -1}; // a byte written to [1] ends the reading thread
    std::thread thread;
};
