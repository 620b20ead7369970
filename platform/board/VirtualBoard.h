#pragma once

// The board RECORDER_BOARD=virtual:<path> asks for: attached at once, its input changes the lines
// written to the FIFO at the path. A refused FIFO leaves it as if there were no board: it never
// attaches.

#include "FifoInputReader.h"
#include "PhidgetBoard.h"

#include <memory>
#include <string>

class VirtualBoard : public PhidgetBoard {
public:
    explicit VirtualBoard(std::string fifoPath);
    // Stops the reading thread before anything it delivers to goes away.
    ~VirtualBoard() override;

protected:
    bool connect() override;

private:
    const std::string fifoPath;
    std::unique_ptr<FifoInputReader> reader;
};
