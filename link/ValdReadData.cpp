#include "ConsoleLine.h"
#include "PoseConversion.h"
#include "ValdWorker.h"

// One read of a pass: a new constants record first (so a field of view in the same pass already
// uses its sensor size), then the oldest waiting parameter record. Any read error is printed and
// closes the receiver; the handle stays null until a port change opens a new one.
bool ValdWorker::valdReadData(vkxHandle &handle, vkxCameraConstants &constants,
                              vkxCameraParams &params) {
    const int constantsStatus = vkxNetReadConstants(handle, &constants);
    if (constantsStatus == vkxNetOk) {
        emit constantsReceived(cameraConstantsFromRecord(constants));
    } else if (constantsStatus != vkxNetDataUnavailable) {
        printStatusLine("vkxNetReadConstants: ", constantsStatus);
        vkxNetClose(handle);
        handle = nullptr;
        return false;
    }

    const int paramsStatus = vkxNetReadParams(handle, &params);
    if (paramsStatus == vkxNetDataUnavailable)
        return false;
    if (paramsStatus != vkxNetOk) {
        printStatusLine("vkxNetReadParams: ", paramsStatus);
        vkxNetClose(handle);
        handle = nullptr;
        return false;
    }

    emit paramsReceived(cameraDataFromParams(params, constants));
    return true;
}
