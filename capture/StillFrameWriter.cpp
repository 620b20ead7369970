#include "StillFrameWriter.h"

#include "DeckLinkApi.h"
#include "MoveAside.h"
#include "PixelConversion.h"
#include "WholeLine.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <string>

StillFrameWriter::StillFrameWriter() : rgbStillBuffer(kRgbStillBytes) {}

void StillFrameWriter::handleFrame(QVector<PendingImage> &pending,
                                   IDeckLinkVideoInputFrame *frame) {
    if (pending.isEmpty())
        return;

    // Every still due at this frame is written from the one conversion made for the first of them.
    bool bufferHoldsThisFrame = false;
    bool frameHasNoPixels = false;
    int index = 0;
    while (index < pending.size()) {
        PendingImage &image = pending[index];
        image.framesToWait -= 1;
        if (image.framesToWait > 0) {
            ++index;
            continue;
        }

        if (!bufferHoldsThisFrame && !frameHasNoPixels) {
            void *pixels = nullptr;
            frame->GetBytes(&pixels); // the pointer is the answer; a null one means no picture
            if (pixels) {
                convertUyvyToRgb(static_cast<const std::uint8_t *>(pixels), rgbStillBuffer.data());
                bufferHoldsThisFrame = true;
            } else {
                frameHasNoPixels = true;
            }
        }
        if (frameHasNoPixels) {
            // Nothing to save from this frame: the still stays due and is written from the next
            // frame that has a picture. Its count rests at 0 so that waiting never runs it down
            // towards the smallest integer.
            image.framesToWait = 0;
            ++index;
            continue;
        }

        writeStill(image.imageFileName);
        pending.removeAt(index); // written or not: nothing retries
    }
}

void StillFrameWriter::writeStill(const QString &fileName) {
    const std::string path = QFile::encodeName(fileName).toStdString();
    const files::MoveAsideResult aside = files::moveEarlierFileAside(path);
    if (!aside.ok) {
        writeWholeLine(stdout, fileName.toStdString() + ": " + aside.error);
        return;
    }
    if (!aside.movedTo.empty())
        writeWholeLine(
            stdout, files::movedAsideLine(fileName.toStdString(),
                                          QFile::decodeName(aside.movedTo.c_str()).toStdString()));
    QImageWriter writer(fileName, QByteArray()); // the format follows the suffix
    const QImage still(rgbStillBuffer.data(), kStillWidth, kStillHeight, QImage::Format_RGB888);
    if (!writer.write(still))
        writeWholeLine(stdout, writer.errorString().toStdString());
}
