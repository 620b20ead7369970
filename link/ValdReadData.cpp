#include "ConversionRange.h"
#include "PoseConversion.h"
#include "ValdWorker.h"

// One read of a pass: a new constants record first (so a field of view in the same pass already
// uses its sensor size), then the oldest waiting parameter record. A constants record held back
// while the consumer is behind goes out, as the newest, in the first pass that may send it.
// Datagrams a read's drain dropped are reported under its name and reception goes on; so are
// records whose conversion no file could hold, and then the constants in force stay. A failure of
// the socket itself is printed and closes the receiver, and the handle stays null until a port
// change opens a new one.
bool ValdWorker::valdReadData(vkxHandle &handle, vkxCameraConstants &constants,
                              vkxCameraParams &params) {
    vkxCameraConstants received;
    const int constantsStatus = vkxNetReadConstants(handle, &received);
    reportDropped(handle, "vkxNetReadConstants: ");
    if (constantsStatus != vkxNetOk && constantsStatus != vkxNetDataUnavailable)
        return closeAfterFailure(handle, "vkxNetReadConstants: ", constantsStatus);
    if (constantsStatus == vkxNetOk) {
        if (constantsKeepConversionFinite(received)) {
            constants = received;
            constantsToSend = true;
        } else {
            printStatus("vkxNetReadConstants: ", vkxNetInvalidVersion);
        }
    }
    if (constantsToSend && admitConstants()) {
        constantsToSend = false;
        emit constantsReceived(cameraConstantsFromRecord(constants));
    }

    const int paramsStatus = vkxNetReadParams(handle, &params);
    reportDropped(handle, "vkxNetReadParams: ");
    if (paramsStatus == vkxNetDataUnavailable)
        return false;
    if (paramsStatus != vkxNetOk)
        return closeAfterFailure(handle, "vkxNetReadParams: ", paramsStatus);

    const CameraData data = cameraDataFromParams(params, constants);
    if (!sampleFitsFiles(data)) {
        printStatus("vkxNetReadParams: ", vkxNetInvalidVersion);
        return false;
    }
    if (!admitSample())
        return false;
    emit paramsReceived(data);
    return true;
}
