#include "ValdWorker.h"

ValdWorker::ValdWorker(std::uint16_t port, RepeatedLineLimiter::Clock consoleClock)
    : port(port), console(std::move(consoleClock)) {
    nextPass.setSingleShot(true);
    nextPass.setInterval(0);
    connect(&nextPass, &QTimer::timeout, this, &ValdWorker::process);
}

void ValdWorker::init() {
    receiverHandle = nullptr;
    if (openReceiver() && loop == Loop::Idle)
        postNextPass();
}

void ValdWorker::process() {
    vkxCameraParams params;
    valdReadData(receiverHandle, trackerConstants, params);
    console.printDue();
    if (stopRequested.load()) {
        vkxNetClose(receiverHandle); // a null handle answers 2, which changes nothing
        receiverHandle = nullptr;
        loop = Loop::Stopped;
        emit finished();
        return;
    }
    postNextPass();
}

void ValdWorker::stop() {
    stopRequested.store(true);
}

void ValdWorker::portChanged(int newPort) {
    // Once finished, no pass would read or close a receiver opened now: it would hold its port
    // until the process ends. A change queued before the worker's deletion lands here.
    if (loop == Loop::Stopped)
        return;
    port = static_cast<std::uint16_t>(newPort);
    if (receiverHandle)
        vkxNetClose(receiverHandle);
    receiverHandle = nullptr;
    // After a failed start no pass runs; an operator who then picks a port that opens expects
    // data to flow, so the loop starts here, but never beside a running chain nor after the loop
    // has ended. A stop asked for meanwhile is honoured by that first pass: it reads once,
    // closes the receiver and emits finished.
    if (openReceiver() && loop == Loop::Idle)
        postNextPass();
}

bool ValdWorker::openReceiver() {
    const int status = vkxNetOpen(port, &receiverHandle);
    if (status == vkxNetOk)
        return true;
    printStatus("vkxNetOpen: ", status);
    return false;
}

void ValdWorker::postNextPass() {
    loop = Loop::Polling;
    // A zero-delay single-shot timer: the next pass runs at a later turn of this thread's event
    // loop, so calls queued meanwhile (port changes) are served between passes. A timer rather
    // than a posted call, because every post wakes the event loop through a file descriptor: two
    // more system calls in each pass of a loop that never rests.
    nextPass.start();
}

void ValdWorker::printStatus(const char *prefix, int status) {
    console.print(prefix, vkxNetStatusText(status));
}

bool ValdWorker::closeAfterFailure(vkxHandle &handle, const char *readName, int status) {
    printStatus(readName, status);
    vkxNetClose(handle);
    handle = nullptr;
    return false;
}

void ValdWorker::reportDropped(vkxHandle handle, const char *readName) {
    vkxDroppedDatagrams dropped;
    if (vkxNetTakeDropped(handle, &dropped) != vkxNetOk)
        return;
    console.print(readName, vkxNetStatusText(vkxNetInvalidVersion), dropped.malformed);
    console.print(readName, vkxNetStatusText(vkxNetOperationFailed), dropped.oversized);
}

bool ValdWorker::admitSample() {
    // Only this thread raises the count, so it cannot pass the bound between test and raise.
    if (samplesInFlight.load(std::memory_order_relaxed) >= maxSamplesInFlight) {
        console.print("ValdWorker: ", "Sample dropped !");
        return false;
    }
    samplesInFlight.fetch_add(1, std::memory_order_relaxed);
    ++samplesEmitted;
    return true;
}

bool ValdWorker::admitConstants() {
    // Acknowledgements only lower the count in flight, so this never overstates them.
    const std::uint64_t acknowledged =
        samplesEmitted - std::uint64_t(samplesInFlight.load(std::memory_order_relaxed));
    if (acknowledged > samplesBeforeLastConstants)
        constantsInFlight = 0;
    if (constantsInFlight >= maxConstantsInFlight)
        return false;
    ++constantsInFlight;
    samplesBeforeLastConstants = samplesEmitted;
    return true;
}

void ValdWorker::acknowledgeSample() {
    // Never below zero, so a stray extra acknowledgement cannot lift the bound.
    int inFlight = samplesInFlight.load(std::memory_order_relaxed);
    while (inFlight > 0 && !samplesInFlight.compare_exchange_weak(inFlight, inFlight - 1,
                                                                  std::memory_order_relaxed)) {
    }
}
