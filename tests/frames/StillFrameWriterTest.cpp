// The pass over the pending stills that every accepted frame makes: which frame each still is
// written from, what a failed write and a frame without pixels do, and the JPEG files themselves,
// read back with Qt. One case runs the whole path from a scripted card through the grabber.

#include "StillFrameWriter.h"
#include "CapturedFrameHandler.h"
#include "DecklinkGrabber.h"
#include "PixelConversion.h"
#include "ScriptedDeckLink.h"
#include "StdoutCapture.h"
#include "TestVideoFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills a frame with one grey level: Y everywhere, no colour. Doubling copies keep the hundred
// frames of the longest delay quick under the sanitizers.
void fillGrey(Bytes &uyvy, int level) {
    const std::uint8_t pair[4] = {128, std::uint8_t(level), 128, std::uint8_t(level)};
    std::memcpy(uyvy.data(), pair, sizeof pair);
    for (std::size_t filled = sizeof pair; filled < uyvy.size(); filled *= 2)
        std::memcpy(uyvy.data() + filled, uyvy.data(), std::min(filled, uyvy.size() - filled));
}

// Grey levels of the numbered frames of a run: neighbours differ by 5, well beyond the error of
// a JPEG of one flat grey.
int frameLevel(int frameNumber) {
    return 20 + (5 * frameNumber) % 200;
}

// Blocks of 16 x 16 pixels, each of one colour picked at random, so that JPEG's chroma
// subsampling and block transform keep each block close to its colour, and a picture that is
// mirrored, shifted or has its channels swapped does not match.
Bytes blockPatternFrame() {
    Bytes uyvy(kUyvyFrameBytes);
    std::mt19937 random(7);
    Bytes blockColours(3 * (kStillWidth / 16) * ((kStillHeight + 15) / 16)); // Y, U, V each
    for (std::uint8_t &value : blockColours)
        value = std::uint8_t(16 + random() % 225);
    for (int row = 0; row < kStillHeight; ++row) {
        for (int pair = 0; pair < kStillWidth / 2; ++pair) {
            const std::uint8_t *colour =
                &blockColours[3 * ((row / 16) * (kStillWidth / 16) + pair / 8)];
            std::uint8_t *out = &uyvy[std::size_t(row) * kStillWidth * 2 + 4 * pair];
            out[0] = colour[1];
            out[1] = out[3] = colour[0];
            out[2] = colour[2];
        }
    }
    return uyvy;
}

Bytes converted(const Bytes &uyvy) {
    Bytes rgb(kRgbStillBytes);
    convertUyvyToRgb(uyvy.data(), rgb.data());
    return rgb;
}

int greyOfCentre(const QImage &image) {
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

// What the main window does with each frame: the pass over its pending stills under their lock, on
// the card's thread.
class StillTakingHandler final : public CapturedFrameHandler {
public:
    void handleCapturedFrame(IDeckLinkVideoInputFrame *frame) override {
        QMutexLocker lock(&pendingImagesMutex);
        writer.handleFrame(pendingImages, frame);
    }

    QMutex pendingImagesMutex;
    QVector<PendingImage> pendingImages;

private:
    StillFrameWriter writer;
};

// A card with the one mode that mode index 0 asks for.
StandInCardSet cardWith1080i50() {
    StandInDisplayMode hd;
    hd.name = u"1080i50";
    hd.code = 0x21;
    StandInDevice card;
    card.modelName = u"Studio Card";
    card.modes = {hd};
    StandInCardSet cards;
    cards.devices = {card};
    return cards;
}

// The files made in a folder and closed after writing, in the order the kernel queued the events
// as the calls happened: an order that no file-time resolution can blur and no scheduling can
// change, since the events of a pass run on the test's thread are all queued when it returns.
class FolderEvents {
public:
    explicit FolderEvents(const QString &folder)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch(fd < 0 ? -1
                       : ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                             IN_CREATE | IN_CLOSE_WRITE)),
          error(errno) {}
    ~FolderEvents() {
        if (fd >= 0)
            ::close(fd);
    }
    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    bool isWatching() const { return watch >= 0; }
    QByteArray problem() const { return std::strerror(error); }

    // "made <name>" and "written <name>" for each event queued so far.
    QStringList take() {
        QStringList events;
        alignas(inotify_event) char buffer[16 * 1024];
        for (ssize_t size; (size = ::read(fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_CREATE)
                    events << "made " + name;
                if (event->mask & IN_CLOSE_WRITE)
                    events << "written " + name;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    const int fd;
    const int watch;
    const int error;
};

} // namespace

class StillFrameWriterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stillIsWrittenFromTheFrameItsDelayNames_data();
    void stillIsWrittenFromTheFrameItsDelayNames();
    void stillsNotDueCountDownWhileOthersAreWritten();
    void stillsDueAtOneFrameAreWrittenInOrderWithOnePicture();
    void framesWithNoStillDueAreNotRead_data();
    void framesWithNoStillDueAreNotRead();
    void failedWriteIsReportedAndLaterStillsAreStillWritten();
    void earlierStillsAreMovedAside();
    void earlierStillThatCannotBeMovedStays();
    void frameWithoutPixelsKeepsTheDueStillForTheNextFrame();
    void framesWithoutSignalDoNotCountTowardsTheDelay();
    void jpegHoldsTheConvertedFrame();

private:
    QString stillPath(const QString &name) const { return folder->filePath(name); }
    // Runs one pass with a frame of the numbered run's grey level.
    void passGreyFrame(int frameNumber);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<StillFrameWriter> writer;
    QVector<PendingImage> pending;
    // The pictures of the frames, reused: fresh pages for each of a hundred frames would dominate
    // the run under the sanitizers.
    Bytes greyPicture = Bytes(kUyvyFrameBytes);
    Bytes patternPicture = blockPatternFrame();
};

void StillFrameWriterTest::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    writer = std::make_unique<StillFrameWriter>();
    pending.clear();
}

void StillFrameWriterTest::cleanup() {
    writer.reset();
    folder.reset();
}

void StillFrameWriterTest::passGreyFrame(int frameNumber) {
    fillGrey(greyPicture, frameLevel(frameNumber));
    TestVideoFrame frame(greyPicture);
    writer->handleFrame(pending, &frame);
}

void StillFrameWriterTest::stillIsWrittenFromTheFrameItsDelayNames_data() {
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("writtenAtFrame");
    QTest::newRow("no delay: the first frame") << 0 << 1;
    QTest::newRow("one frame: the first frame too") << 1 << 1;
    QTest::newRow("two frames: the second") << 2 << 2;
    QTest::newRow("the longest delay: the hundredth") << 100 << 100;
}

void StillFrameWriterTest::stillIsWrittenFromTheFrameItsDelayNames() {
    QFETCH(int, delay);
    QFETCH(int, writtenAtFrame);
    const QString path = stillPath("still.jpg");
    pending.append({delay, path});
    for (int frame = 1; frame < writtenAtFrame; ++frame) {
        passGreyFrame(frame);
        QVERIFY2(!QFileInfo::exists(path), qPrintable(QString("written at frame %1").arg(frame)));
    }
    QCOMPARE(pending.size(), 1);
    passGreyFrame(writtenAtFrame);
    QVERIFY(pending.isEmpty());
    const QImage still(path);
    QVERIFY(!still.isNull());
    QVERIFY(qAbs(greyOfCentre(still) - frameLevel(writtenAtFrame)) <= 2);
}

void StillFrameWriterTest::stillsNotDueCountDownWhileOthersAreWritten() {
    pending.append({0, stillPath("first.jpg")});
    pending.append({2, stillPath("second.jpg")});
    passGreyFrame(1);
    QVERIFY(QFileInfo::exists(stillPath("first.jpg")));
    QVERIFY(!QFileInfo::exists(stillPath("second.jpg")));
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().framesToWait, 1);
    passGreyFrame(2);
    QVERIFY(pending.isEmpty());
    QVERIFY(qAbs(greyOfCentre(QImage(stillPath("first.jpg"))) - frameLevel(1)) <= 2);
    QVERIFY(qAbs(greyOfCentre(QImage(stillPath("second.jpg"))) - frameLevel(2)) <= 2);
}

void StillFrameWriterTest::stillsDueAtOneFrameAreWrittenInOrderWithOnePicture() {
    pending.append({1, stillPath("earlier.jpg")});
    pending.append({0, stillPath("later.jpg")});
    pending.append({3, stillPath("not yet.jpg")});
    FolderEvents events(folder->path());
    QVERIFY2(events.isWatching(), events.problem());
    TestVideoFrame frame(patternPicture);
    writer->handleFrame(pending, &frame);

    // The earlier still is complete before the later one is begun.
    QCOMPARE(events.take(), QStringList({"made earlier.jpg", "written earlier.jpg",
                                         "made later.jpg", "written later.jpg"}));
    QCOMPARE(frame.pixelRequests, 1);
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().imageFileName, stillPath("not yet.jpg"));
    QCOMPARE(pending.first().framesToWait, 2);
    const QImage earlier(stillPath("earlier.jpg"));
    const QImage later(stillPath("later.jpg"));
    QVERIFY(!earlier.isNull());
    QVERIFY(earlier == later);
}

void StillFrameWriterTest::framesWithNoStillDueAreNotRead_data() {
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<QList<int>>("countsAfter");
    QTest::newRow("no pending stills") << QList<int>{} << QList<int>{};
    QTest::newRow("stills waiting for later frames") << QList<int>{2, 100} << QList<int>{1, 99};
}

void StillFrameWriterTest::framesWithNoStillDueAreNotRead() {
    QFETCH(QList<int>, delays);
    QFETCH(QList<int>, countsAfter);
    for (const int delay : delays)
        pending.append({delay, stillPath(QString("still %1.jpg").arg(delay))});
    fillGrey(greyPicture, 100);
    TestVideoFrame frame(greyPicture);
    writer->handleFrame(pending, &frame);
    QCOMPARE(frame.pixelRequests, 0);
    QList<int> counts;
    for (const PendingImage &image : pending)
        counts.append(image.framesToWait);
    QCOMPARE(counts, countsAfter);
    QVERIFY(QDir(folder->path()).isEmpty());
}

void StillFrameWriterTest::failedWriteIsReportedAndLaterStillsAreStillWritten() {
    const QString unwritable = stillPath("no such folder/still.jpg");
    pending.append({0, unwritable});
    pending.append({0, stillPath("written.jpg")});
    pending.append({5, stillPath("waiting.jpg")});

    // The text Qt's writer gives for this name, to be found on the console byte for byte.
    QImageWriter probe(unwritable, QByteArray());
    QVERIFY(!probe.write(QImage(8, 8, QImage::Format_RGB888)));
    const QByteArray expectedLine = probe.errorString().toUtf8() + "\n";
    QVERIFY(expectedLine.size() > 1);

    StdoutCapture console;
    passGreyFrame(1);
    QCOMPARE(console.peek(), expectedLine); // flushed by the pass itself
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().imageFileName, stillPath("waiting.jpg"));
    QCOMPARE(pending.first().framesToWait, 4);
    QVERIFY(!QImage(stillPath("written.jpg")).isNull());
    QVERIFY(!QFileInfo::exists(unwritable));
}

// The take number begins at 0 again after a restart: stills of a name already used keep the
// earlier JPEG beside them, byte for byte.
void StillFrameWriterTest::earlierStillsAreMovedAside() {
    const QString path = stillPath("Take_0.jpg");
    pending.append({0, path});
    passGreyFrame(1);
    QFile firstFile(path);
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    const QByteArray first = firstFile.readAll();
    firstFile.close();

    for (int frame = 2; frame <= 3; ++frame) {
        const QString previous = stillPath(QString("Take_0.previous-%1.jpg").arg(frame - 1));
        pending.append({0, path});
        StdoutCapture console;
        passGreyFrame(frame);
        QCOMPARE(console.finish(),
                 "moved aside: " + path.toUtf8() + " -> " + previous.toUtf8() + "\n");
    }

    QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
             (QStringList{"Take_0.jpg", "Take_0.previous-1.jpg", "Take_0.previous-2.jpg"}));
    QFile moved(stillPath("Take_0.previous-1.jpg"));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), first);
    QVERIFY(qAbs(greyOfCentre(QImage(stillPath("Take_0.previous-2.jpg"))) - frameLevel(2)) <= 2);
    QVERIFY(qAbs(greyOfCentre(QImage(path)) - frameLevel(3)) <= 2);
}

void StillFrameWriterTest::earlierStillThatCannotBeMovedStays() {
    // The longest name a file may have: no room in it for the number of a moved file.
    const QString path = stillPath(QString(251, QLatin1Char('S')) + ".jpg");
    const QByteArray earlier("an earlier still of the same name");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    pending.append({0, path});
    pending.append({0, stillPath("written.jpg")});

    StdoutCapture console;
    passGreyFrame(1);
    QCOMPARE(console.finish(), path.toUtf8() + ": cannot move the earlier file aside: " +
                                   QByteArray(std::strerror(ENAMETOOLONG)) + "\n");
    QVERIFY(pending.isEmpty()); // nothing retries
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
             (QStringList{QFileInfo(path).fileName(), "written.jpg"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    QVERIFY(!QImage(stillPath("written.jpg")).isNull());
}

// A frame that hands out no pixel bytes has no picture to save: a still due at it waits, due,
// for the next frame that has one, and the others count it as usual.
void StillFrameWriterTest::frameWithoutPixelsKeepsTheDueStillForTheNextFrame() {
    pending.append({1, stillPath("due.jpg")});
    pending.append({0, stillPath("also due.jpg")});
    pending.append({3, stillPath("waiting.jpg")});
    StdoutCapture console;
    TestVideoFrame empty;
    writer->handleFrame(pending, &empty);
    QCOMPARE(empty.pixelRequests, 1);
    QCOMPARE(pending.size(), 3);
    QVERIFY(QDir(folder->path()).isEmpty());
    QCOMPARE(pending[2].framesToWait, 2);

    passGreyFrame(2);
    QCOMPARE(console.finish(), QByteArray());
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().framesToWait, 1);
    QVERIFY(qAbs(greyOfCentre(QImage(stillPath("due.jpg"))) - frameLevel(2)) <= 2);
    QVERIFY(qAbs(greyOfCentre(QImage(stillPath("also due.jpg"))) - frameLevel(2)) <= 2);
}

// Through the grabber, as the card delivers frames on a thread of its own: a frame captured
// without an input signal never reaches the pass, so it does not count towards a still's delay.
void StillFrameWriterTest::framesWithoutSignalDoNotCountTowardsTheDelay() {
    ScriptedDeckLink card(cardWith1080i50());
    StillTakingHandler window;
    DecklinkGrabber grabber;
    grabber.owner = &window;
    const auto stopCapture = qScopeGuard([&] { grabber.stopCapture(); });
    {
        StdoutCapture console; // keeps the device and mode lists out of the test log
        grabber.startCapture(0);
    }
    QVERIFY(grabber.videoInput);

    const QString path = stillPath("still.jpg");
    {
        QMutexLocker lock(&window.pendingImagesMutex);
        window.pendingImages.append({1, path});
    }
    const auto deliverFromCardThread = [&](const Bytes &picture, BMDFrameFlags flags) {
        ScriptedFrame frame;
        frame.flags = flags;
        frame.bytes = picture.data();
        bool delivered = false;
        std::thread cardThread([&] { delivered = card.deliverFrame(frame); });
        cardThread.join();
        return delivered;
    };

    Bytes withoutSignal(kUyvyFrameBytes);
    fillGrey(withoutSignal, frameLevel(1));
    QVERIFY(deliverFromCardThread(withoutSignal, bmdFrameHasNoInputSource));
    QVERIFY(!QFileInfo::exists(path));
    {
        QMutexLocker lock(&window.pendingImagesMutex);
        QCOMPARE(window.pendingImages.size(), 1);
        QCOMPARE(window.pendingImages.first().framesToWait, 1);
    }

    fillGrey(greyPicture, frameLevel(2));
    QVERIFY(deliverFromCardThread(greyPicture, 0));
    {
        QMutexLocker lock(&window.pendingImagesMutex);
        QVERIFY(window.pendingImages.isEmpty());
    }
    const QImage still(path);
    QVERIFY(!still.isNull());
    QVERIFY(qAbs(greyOfCentre(still) - frameLevel(2)) <= 2);
}

void StillFrameWriterTest::jpegHoldsTheConvertedFrame() {
    const Bytes rgb = converted(patternPicture);
    pending.append({0, stillPath("still.jpg")});
    TestVideoFrame frame(patternPicture);
    writer->handleFrame(pending, &frame);

    QImageReader reader(stillPath("still.jpg"));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage still = reader.read().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(still.size(), QSize(1920, 1080));
    // The decoder blends chroma across block edges, so only block interiors are compared.
    int largestError = 0;
    for (int y = 0; y < still.height(); ++y) {
        if (y % 16 < 2 || y % 16 > 13)
            continue;
        const uchar *line = still.constScanLine(y);
        const std::uint8_t *expected = &rgb[std::size_t(y) * kStillWidth * 3];
        for (int x = 0; x < kStillWidth; ++x) {
            if (x % 16 < 2 || x % 16 > 13)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                largestError = qMax(largestError, qAbs(int(line[3 * x + channel]) -
                                                       int(expected[3 * x + channel])));
        }
    }
    QVERIFY2(largestError <= 4, qPrintable(QString("error up to %1").arg(largestError)));
}

QTEST_GUILESS_MAIN(StillFrameWriterTest)
#include "StillFrameWriterTest.moc"
