/*
 * Gives the base board a FIFO reader whose changes go through deliver(); a reader that fails to
 * start is dropped.
 */
#include "VirtualBoard.h"

VirtualBoard::VirtualBoard(std::string fifoPath) : fifoPath(std::move(fifoPath)) {}

VirtualBoard::~VirtualBoard() {
    reader.reset();
}

bool VirtualBoard::connect() {
    reader = std::make_unique<FifoInputReader>(
        [this](const InputChange &change) { deliver(change.index, change.state); });
    if (reader->start(fifoPath))
        return true;
    reader.reset();
    return false;
}
