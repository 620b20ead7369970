#pragma once

#include "CameraTypes.h"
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
    // The main window starts it on 60000; tests pick a free port.
    explicit ValdWorker(std::uint16_t port = 60000);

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
    QTimer nextPass{this}; // moves to the worker's thread with it
};
