// Any byte string as a script of datagrams for the receiver: the real drain and hand-out run
// over a scripted socket, with a ring that may already hold records, and every verdict (each
// record handed out, each drop counted, each status) is checked against an independent
// statement of the datagram rules and a plain model of the ring.
//
// Input: one byte of ring set-up (high four bits: records already waiting, low four bits: the
// slot last handed out), one byte of options (bit 0: a constants record waiting; bit 1: the
// socket fails once the script is taken; bits 2 to 7 all set: the script repeats 1100 times,
// past the bound of one drain),
// then the datagrams, separated by the four bytes FE FF FE FF. A datagram whose first byte is
// 'O' stands for one over the size limit: its other bytes, then zeros up to 4097 bytes and as
// many more as its second byte says.

#include "ReferenceRules.h"
#include "ScriptedSocket.h"
#include "TrackingReceiverState.h"
#include "TrackingText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

constexpr unsigned char separator[4] = {0xFE, 0xFF, 0xFE, 0xFF};
constexpr std::size_t maxScripted = 2200; // two drains' worth and a little more
constexpr unsigned repeatedScript = 1100;

void check(bool holds) {
    if (!holds)
        std::abort();
}

std::vector<ScriptedDatagram> parseScript(const std::uint8_t *data, std::size_t size) {
    std::vector<ScriptedDatagram> script;
    const std::uint8_t *end = data + size;
    const std::uint8_t *start = data;
    for (;;) {
        const std::uint8_t *next = std::search(start, end, separator, separator + 4);
        ScriptedDatagram datagram{std::vector<unsigned char>(start, next), 0};
        datagram.length = datagram.bytes.size();
        if (!datagram.bytes.empty() && datagram.bytes[0] == 'O') {
            const std::size_t extra = datagram.bytes.size() > 1 ? datagram.bytes[1] : 0;
            datagram.bytes.erase(datagram.bytes.begin());
            datagram.length = vkxMaxDatagramSize + 1 + extra;
        }
        script.push_back(std::move(datagram));
        if (next == end)
            return script;
        start = next + 4;
    }
}

vkxCameraParams markerRecord(std::uint32_t k) {
    vkxCameraParams record{};
    record.recordId = 0xA5000000u + k;
    record.timecodeFrames = k;
    return record;
}

// The receiver as the rules describe it, over the same script.
struct Model {
    Model(const std::vector<ScriptedDatagram> &script, std::size_t count, bool failAtEnd)
        : script(script), count(count), failAtEnd(failAtEnd) {
        // A repeated script holds the same datagrams over again: one verdict each.
        for (const ScriptedDatagram &datagram : script)
            verdicts.push_back(datagram.length <= std::size_t(vkxMaxDatagramSize)
                                   ? referenceVerdict(datagram.bytes.data(), datagram.length)
                                   : ReferenceVerdict{});
    }
    const std::vector<ScriptedDatagram> &script; // over and over, count datagrams in all
    std::size_t count;
    bool failAtEnd;
    std::vector<ReferenceVerdict> verdicts;
    std::size_t next = 0;
    std::deque<vkxCameraParams> waiting;
    bool constantsAvailable = false;
    vkxCameraConstants constants{};
    vkxDroppedDatagrams dropped;

    int drain() {
        for (int taken = 0; taken < vkxMaxDatagramsPerDrain; ++taken) {
            if (next == count)
                return failAtEnd ? vkxNetOperationFailed : vkxNetOk;
            const std::size_t index = next++ % script.size();
            const ScriptedDatagram &datagram = script[index];
            if (datagram.length == 0)
                return vkxNetOk;
            if (datagram.length > std::size_t(vkxMaxDatagramSize)) {
                ++dropped.oversized;
                continue;
            }
            const ReferenceVerdict &verdict = verdicts[index];
            if (verdict.kind == ReferenceVerdict::Params) {
                if (waiting.size() == vkxRingSize - 1)
                    waiting.pop_front();
                waiting.push_back(verdict.params);
            } else if (verdict.kind == ReferenceVerdict::Constants) {
                constants = verdict.constants;
                constantsAvailable = true;
            } else {
                ++dropped.malformed;
            }
        }
        return vkxNetOk;
    }
    int readParams(vkxCameraParams &params) {
        if (const int status = drain())
            return status;
        if (waiting.empty())
            return vkxNetDataUnavailable;
        params = waiting.front();
        waiting.pop_front();
        return vkxNetOk;
    }
    int readConstants(vkxCameraConstants &out) {
        if (const int status = drain())
            return status;
        if (!constantsAvailable)
            return vkxNetDataUnavailable;
        out = constants;
        constantsAvailable = false;
        return vkxNetOk;
    }
};

void checkDropped(vkxReceiverState *receiver, Model &model) {
    vkxDroppedDatagrams dropped;
    check(vkxNetTakeDropped(receiver, &dropped) == vkxNetOk);
    check(dropped.malformed == model.dropped.malformed);
    check(dropped.oversized == model.dropped.oversized);
    model.dropped = vkxDroppedDatagrams{};
}

void checkRing(const vkxReceiverState &receiver, const Model &model) {
    check(receiver.readIndex >= 0 && receiver.readIndex < vkxRingSize);
    check(receiver.writeIndex >= 0 && receiver.writeIndex < vkxRingSize);
    const int waiting = (receiver.writeIndex - receiver.readIndex + vkxRingSize) % vkxRingSize;
    check(std::size_t(waiting) == model.waiting.size());
    check((receiver.newRecordCount == 0) == model.waiting.empty());
    for (int k = 0; k < waiting; ++k)
        check(sameParams(receiver.ring[(receiver.readIndex + 1 + k) % vkxRingSize],
                         model.waiting[std::size_t(k)]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const unsigned waitingAtStart = data[0] >> 4;
    const int lastHandedOut = data[0] & 0x0F;
    const bool constantsAtStart = data[1] & 1;
    const bool failAtEnd = data[1] & 2;
    const unsigned repeats = (data[1] & 0xFC) == 0xFC ? repeatedScript : 1;
    const std::vector<ScriptedDatagram> script = parseScript(data + 2, size - 2);
    const std::size_t count = std::min(script.size() * repeats, maxScripted);
    scriptSocket(&script, count, failAtEnd);

    auto *receiver = new vkxReceiverState;
    receiver->udpSocket = udp::openSocket();
    receiver->nonBlocking = 1;
    receiver->readIndex = lastHandedOut;
    receiver->writeIndex = (lastHandedOut + int(waitingAtStart)) % vkxRingSize;
    receiver->newRecordCount = int(waitingAtStart);
    Model model(script, count, failAtEnd);
    for (unsigned k = 0; k < waitingAtStart; ++k) {
        receiver->ring[(lastHandedOut + 1 + int(k)) % vkxRingSize] = markerRecord(k);
        model.waiting.push_back(markerRecord(k));
    }
    if (constantsAtStart) {
        receiver->storedConstants = vkxCameraConstants{};
        receiver->storedConstants.recordId = 0xC0;
        receiver->constantsAvailable = 1;
        model.constants = receiver->storedConstants;
        model.constantsAvailable = true;
    }

    // The drain alone first, then reads in turn until everything is handed out.
    check(vkxNetReceive(receiver) == model.drain());
    check(scriptedDatagramsTaken() == model.next);
    checkRing(*receiver, model);
    for (int round = 0; round < 100000; ++round) {
        vkxCameraParams params{}, expectedParams{};
        const int paramsStatus = vkxNetReadParams(receiver, &params);
        check(paramsStatus == model.readParams(expectedParams));
        if (paramsStatus == vkxNetOk)
            check(sameParams(params, expectedParams));
        checkDropped(receiver, model);
        vkxCameraConstants constants{}, expectedConstants{};
        const int constantsStatus = vkxNetReadConstants(receiver, &constants);
        check(constantsStatus == model.readConstants(expectedConstants));
        if (constantsStatus == vkxNetOk)
            check(sameConstants(constants, expectedConstants));
        checkDropped(receiver, model);
        check(scriptedDatagramsTaken() == model.next);
        checkRing(*receiver, model);
        if (paramsStatus != vkxNetOk && constantsStatus != vkxNetOk && model.next == count)
            break;
    }
    check(vkxNetClose(receiver) == vkxNetOk);

    // The text readers on the raw bytes too, and the token skip within its bounds.
    const auto *text = reinterpret_cast<const char *>(data);
    vkxCameraParams params;
    vkxParseParamsText(text, size, &params);
    vkxCameraConstants constants;
    vkxParseConstantsText(text, size, &constants);
    TextCursor cursor{text, text + size};
    skipTokens(cursor, 3);
    check(cursor.next >= text && cursor.next <= text + size);
    return 0;
}
