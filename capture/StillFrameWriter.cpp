#include "StillFrameWriter.h"

#include "PixelConversion.h"

// Placeholder until the frame pass lands.
StillFrameWriter::StillFrameWriter() : rgbStillBuffer(kRgbStillBytes) {}
void StillFrameWriter::handleFrame(QList<PendingImage> &, IDeckLinkVideoInputFrame *) {}
