#pragma once

#include "CameraTypes.h"
#include "RepeatedLineLimiter.h"
#include "TrackingReceiver.h"
#include "TrackingRecords.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>

// The tracking link's worker. Lives on a thread of its own, polls the receiver without pause
// (one read attempt per pass, each pass re-posting the next through the thread's event loop),
// turns what it reads into CameraData and CameraConstants, and emits them.
class ValdWorker : public QObject {
    Q_OBJECT

public:
    // The main window starts it on 60000; tests pick a free port and may pass a console clock
    // they move by hand.
    explicit ValdWorker(std::uint16_t port = 60000, RepeatedLineLimiter::Clock consoleClock =
                                                        RepeatedLineLimiter::steadyMilliseconds);

    // Samples emitted and not yet acknowledged, beyond which new ones are dropped: over a
    // minute at 60 Hz, so only a consumer that has stalled or a sender far faster than any
    // tracker meets it. Bounds the queued signals, and so memory, whatever the sender does.
    static constexpr int maxSamplesInFlight = 4096;
    // Constants records emitted that the consumer may not have taken yet. Only the latest
    // counts, so beyond this the newest is held back (and still used for the field of view)
    // until an acknowledged sample shows that the consumer has caught up; a tracker sends a
    // handful of them, so only a flood meets the bound.
    static constexpr int maxConstantsInFlight = 64;

signals:
    void paramsReceived(CameraData data);
    void constantsReceived(CameraConstants constants);
    void finished();

public slots:
    void init();
    void process();
    void stop();
    void portChanged(int port);
    bool valdReadData(vkxHandle &handle, vkxCameraConstants &constants, vkxCameraParams &params);

public:
    // The consumer calls this, on its own thread, once for each sample it has taken from
    // paramsReceived; it bounds the samples in flight.
    void acknowledgeSample();

private:
    bool openReceiver();
    void postNextPass();
    // Prints what the drains of the read just made have dropped, under that read's name.
    void reportDropped(vkxHandle handle, const char *readName);
    void printStatus(const char *prefix, int status);
    // A failure of the socket itself: prints it under the read's name and closes the receiver,
    // whose handle stays null until a port change opens a new one. Answers false (no sample).
    bool closeAfterFailure(vkxHandle &handle, const char *readName, int status);
    // Counts a sample in flight; false (and the drop reported) when the consumer is too far
    // behind.
    bool admitSample();
    // Counts a constants record in flight; false while too many may still wait.
    bool admitConstants();

    vkxHandle receiverHandle = nullptr;
    std::uint16_t port = 60000;

public:
    // Written from the GUI thread at shutdown; the pass that finds it set ends the loop.
    std::atomic<bool> stopRequested{false};

private:
    vkxCameraConstants trackerConstants{};
    // Whether a chain of passes runs (exactly one pass pending or running); worker thread only.
    enum class Loop { Idle, Polling, Stopped };
    Loop loop = Loop::Idle;
    QTimer nextPass{this};       // moves to the worker's thread with it
    RepeatedLineLimiter console; // worker thread only
    // Raised by the worker thread, lowered by the consumer's; hands over no other data.
    std::atomic<int> samplesInFlight{0};
    // Worker thread only: samples emitted in all, and of the constants in flight how many and
    // how many samples had been emitted before the last of them. The consumer takes signals
    // in order, so once more samples than that are acknowledged, it has taken them all.
    std::uint64_t samplesEmitted = 0;
    int constantsInFlight = 0;
    std::uint64_t samplesBeforeLastConstants = 0;
    bool constantsToSend = false;
};
