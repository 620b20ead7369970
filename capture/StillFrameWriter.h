#pragma once

#include "PendingImage.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

class IDeckLinkVideoInputFrame;

// The pass over the pending stills that every accepted frame makes: counts each still down and
// writes the due ones as JPEG files from this frame. The caller holds the lock that guards
// `pending` for the whole pass. Owns the one RGB buffer that every conversion reuses.
// A due still meets a frame that hands out no pixel bytes: it stays in the list, due, and is
// written from the next frame that has them. An earlier file of a still's name is moved aside,
// never replaced (see MoveAside.h); one that cannot be moved keeps its name, and the still is
// not written.
class StillFrameWriter {
public:
    StillFrameWriter();
    void handleFrame(QVector<PendingImage> &pending, IDeckLinkVideoInputFrame *frame);

private:
    // Writes the buffer's picture as a JPEG file, reporting on the console.
    void writeStill(const QString &fileName);

    std::vector<std::uint8_t> rgbStillBuffer; // 1920 x 1080 x 3, allocated once
};
