// The tracking receiver over real UDP sockets on 127.0.0.1.

#include "LinkTestSupport.h"
#include "TrackingReceiverState.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A receiver on a free port, closed at the end of the test.
struct Receiver {
    vkxHandle handle = nullptr;
    // Must be declared after handle: members initialise in order, so handle is already nullptr
    // when openOnFreePort writes the opened receiver into it.
    std::uint16_t port = openOnFreePort(&handle);
    UdpSender sender;

    // A test that closes the receiver itself sets handle to nullptr, so the close here is skipped
    // and never repeated.
    ~Receiver() {
        if (handle)
            vkxNetClose(handle);
    }
    bool send(const QByteArray &datagram) { return sender.send(port, datagram); }
    int readParams(vkxCameraParams &params) { return vkxNetReadParams(handle, &params); }
    int readConstants(vkxCameraConstants &constants) {
        return vkxNetReadConstants(handle, &constants);
    }
    // The whole receiver state, byte for byte: ring, indices, count and constants (the counts
    // of dropped datagrams left out).
    QByteArray snapshot() const {
        vkxReceiverState state;
        std::memcpy(&state, handle, sizeof state);
        // Zeroed because every dropped datagram raises these counts, which would otherwise make
        // two snapshots differ even when nothing was stored.
        state.dropped = vkxDroppedDatagrams{};
        return QByteArray(reinterpret_cast<const char *>(&state), sizeof state);
    }
    vkxDroppedDatagrams takeDropped() {
        vkxDroppedDatagrams dropped;
        // Prefilled so a field the call leaves unwritten shows as 0xDEAD in a comparison.
        dropped.malformed = dropped.oversized = 0xDEAD;
        if (vkxNetTakeDropped(handle, &dropped) != vkxNetOk)
            dropped.malformed = dropped.oversized = 0xBAD;
        return dropped;
    }
    // The record numbers handed out until the receiver answers 4.
    std::vector<std::uint32_t> readAllIds() {
        std::vector<std::uint32_t> ids;
        vkxCameraParams params;
        int status;
        while ((status = readParams(params)) == vkxNetOk)
            ids.push_back(params.recordId);
        // A read that ends on anything but 4 adds 0xDEAD0000 plus its status to the list. For
        // example, status 2 adds 0xDEAD0002, so an unexpected error fails the comparison visibly.
        if (status != vkxNetDataUnavailable)
            ids.push_back(0xDEAD0000u + std::uint32_t(status));
        return ids;
    }
};

// Inclusive at both ends; first greater than last gives an empty list.
std::vector<std::uint32_t> idRange(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Text body of record 9 whose last field, 1234, is the frame count; eachReadDrainsBothKinds checks
// both numbers.
const QByteArray paramsText = "I9 10 1 0 0 0 1 0 0 0 1 4.5 5 6 35 0 0 0 0 2 0 1234";

// Cuts or pads to exactly length bytes. For example, the 208-byte binary record sized to 4096 gets
// 3888 filler bytes.
QByteArray sized(const QByteArray &datagram, int length, char filler) {
    return datagram.left(length) + QByteArray(qMax(0, length - datagram.size()), filler);
}

} // namespace

class TrackingReceiverTest : public QObject {
    Q_OBJECT

private slots:
    void statusTexts_data();
    void statusTexts();
    void openFailsOnBadOrBusyPort();
    void readsNeedAnOpenReceiver();
    void ringKeepsTheNewest_data();
    void ringKeepsTheNewest();
    void onlyLatestConstantsCount();
    void eachReadDrainsBothKinds();
    void zeroLengthDatagramEndsDrain();
    void badDatagramsAreDroppedAndTheDrainGoesOn();
    void datagramChecks_data();
    void datagramChecks();
    void nonFiniteFields_data();
    void nonFiniteFields();
    void everyPrefixIsRejectedCleanly();
};

void TrackingReceiverTest::statusTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("ok") << 0 << QByteArray("OK");
    QTest::newRow("operation failed") << 1 << QByteArray("Operation failed !");
    QTest::newRow("invalid handle") << 2 << QByteArray("Invalid handle !");
    QTest::newRow("invalid version") << 3 << QByteArray("Invalid version !");
    QTest::newRow("data unavailable") << 4 << QByteArray("Data unavailable !");
    // Codes outside 0 to 4, on either side, all map to the same text.
    QTest::newRow("five is unknown") << 5 << QByteArray("Unknown error !");
    QTest::newRow("minus one is unknown") << -1 << QByteArray("Unknown error !");
}

void TrackingReceiverTest::statusTexts() {
    QFETCH(int, status);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray(vkxNetStatusText(status)), text);
}

void TrackingReceiverTest::openFailsOnBadOrBusyPort() {
    // A non-null value beforehand proves that a failed open writes nullptr into the handle.
    vkxHandle handle = reinterpret_cast<vkxHandle>(this);
    QCOMPARE(vkxNetOpen(0, &handle), int(vkxNetOperationFailed));
    QCOMPARE(handle, nullptr);
    handle = reinterpret_cast<vkxHandle>(this);
    QCOMPARE(vkxNetOpen(-5, &handle), int(vkxNetOperationFailed));
    QCOMPARE(handle, nullptr);

    Receiver first;
    QVERIFY(first.port);
    handle = reinterpret_cast<vkxHandle>(this);
    // The first receiver still holds the port, so a second open on it is refused.
    QCOMPARE(vkxNetOpen(first.port, &handle), int(vkxNetOperationFailed)); // no address reuse
    QCOMPARE(handle, nullptr);

    // Once closed, the port opens again.
    QCOMPARE(vkxNetClose(first.handle), int(vkxNetOk));
    // Cleared so the Receiver destructor does not close this handle a second time.
    first.handle = nullptr;
    QCOMPARE(vkxNetOpen(first.port, &handle), int(vkxNetOk));
    QVERIFY(handle);
    QCOMPARE(vkxNetClose(handle), int(vkxNetOk));
}

void TrackingReceiverTest::readsNeedAnOpenReceiver() {
    vkxCameraParams params;
    vkxCameraConstants constants;
    QCOMPARE(vkxNetReadParams(nullptr, &params), int(vkxNetInvalidHandle));
    QCOMPARE(vkxNetReadConstants(nullptr, &constants), int(vkxNetInvalidHandle));
    QCOMPARE(vkxNetClose(nullptr), int(vkxNetInvalidHandle));

    vkxReceiverState closed; // a closed socket
    QCOMPARE(vkxNetReadParams(&closed, &params), int(vkxNetInvalidHandle));
    QCOMPARE(vkxNetReadConstants(&closed, &constants), int(vkxNetInvalidHandle));
    QCOMPARE(vkxNetClose(&closed), int(vkxNetInvalidHandle));

    Receiver receiver;
    receiver.handle->nonBlocking = 0; // never switched: the reads refuse it
    QCOMPARE(receiver.readParams(params), int(vkxNetInvalidHandle));
    QCOMPARE(receiver.readConstants(constants), int(vkxNetInvalidHandle));
}

// The ring keeps the newest fifteen records: sending 20 drops the five oldest, so the first handed
// out is 20 - 15 + 1 = 6.
void TrackingReceiverTest::ringKeepsTheNewest_data() {
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("firstHandedOut");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("fifteen all kept") << 15 << 1;
    QTest::newRow("sixteen drop the oldest") << 16 << 2;
    QTest::newRow("twenty drop five") << 20 << 6;
}

void TrackingReceiverTest::ringKeepsTheNewest() {
    QFETCH(int, sent);
    QFETCH(int, firstHandedOut);
    Receiver receiver;
    QVERIFY(receiver.port);
    // Two rounds, so the ring also wraps round from where the first left it.
    for (std::uint32_t round = 0; round < 2; ++round) {
        // Record numbers of the second round start at 101, so the two rounds cannot be confused in
        // the compared list.
        const std::uint32_t base = round * 100;
        for (int id = 1; id <= sent; ++id)
            QVERIFY(receiver.send(binaryDatagram(numberedParams(base + std::uint32_t(id)))));
        // Waits only until a datagram is queued; the read's drain then takes every record already
        // on the socket.
        QVERIFY(waitForDatagram(receiver.handle));
        QCOMPARE(receiver.readAllIds(),
                 idRange(base + std::uint32_t(firstHandedOut), base + std::uint32_t(sent)));
    }
}

void TrackingReceiverTest::onlyLatestConstantsCount() {
    Receiver receiver;
    for (double width : {10.0, 20.0, 30.0})
        QVERIFY(receiver.send(binaryDatagram(sensorConstants(width, 24.0))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraConstants constants{};
    // Three constants records arrived, and only the last one, width 30, is kept.
    QCOMPARE(receiver.readConstants(constants), int(vkxNetOk));
    QCOMPARE(constants.sensorWidth, 30.0);
    vkxCameraConstants untouched = sensorConstants(1, 2);
    // With nothing new, the read answers 4 and leaves the output untouched, as the width of 1
    // shows.
    QCOMPARE(receiver.readConstants(untouched), int(vkxNetDataUnavailable));
    QCOMPARE(untouched.sensorWidth, 1.0);
}

// Either read drains every queued datagram of both kinds, storing each in its own place, so the
// other kind is already waiting for the next read.
void TrackingReceiverTest::eachReadDrainsBothKinds() {
    Receiver receiver;
    QVERIFY(receiver.send(textDatagram('C', "I4 1920 1080 0 0 0 0 36 24 0 0")));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(waitForDatagram(receiver.handle));

    vkxCameraParams params;
    QCOMPARE(receiver.readParams(params), int(vkxNetOk));
    QCOMPARE(params.recordId, 1u);
    // Record 1 was the only one in the ring, so the next read answers 4.
    QCOMPARE(receiver.readParams(params), int(vkxNetDataUnavailable));
    vkxCameraConstants constants{};
    QCOMPARE(receiver.readConstants(constants), int(vkxNetOk)); // stored by the params drain
    QCOMPARE(constants.recordId, 4u);
    QCOMPARE(constants.imageWidth, 1920);

    QVERIFY(receiver.send(textDatagram('P', paramsText)));
    QVERIFY(waitForDatagram(receiver.handle));
    // The constants were already taken above, so this read answers 4 yet stores record 9 from the
    // socket.
    QCOMPARE(receiver.readConstants(constants), int(vkxNetDataUnavailable));
    QCOMPARE(receiver.readParams(params), int(vkxNetOk)); // stored by the constants drain
    QCOMPARE(params.recordId, 9u);
    QCOMPARE(params.timecodeFrames, 1234u);
}

void TrackingReceiverTest::zeroLengthDatagramEndsDrain() {
    Receiver receiver;
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    // An empty datagram stops the drain, leaving whatever follows it queued.
    QVERIFY(receiver.send(QByteArray()));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(2))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraParams params;
    QCOMPARE(receiver.readParams(params), int(vkxNetOk));
    QCOMPARE(params.recordId, 1u);
    QCOMPARE(receiver.handle->newRecordCount, 0); // record 2 is still queued on the socket
    // The next read drains past the empty datagram and finds record 2.
    QCOMPARE(receiver.readAllIds(), idRange(2, 2));
}

// Stray datagrams among good ones: each is dropped and counted, and the drain goes on past it,
// so every good record still arrives, in order.
void TrackingReceiverTest::badDatagramsAreDroppedAndTheDrainGoesOn() {
    Receiver receiver;
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(receiver.send(textDatagram('P', "I5 junk")));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(2))));
    QVERIFY(receiver.send(QByteArray(5000, 'x')));
    QVERIFY(receiver.send(textDatagram('C', "junk")));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(3))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraParams params;
    QCOMPARE(receiver.readParams(params), int(vkxNetOk));
    QCOMPARE(params.recordId, 1u);
    const vkxDroppedDatagrams dropped = receiver.takeDropped();
    // The two junk text records, one of each kind, count as malformed; the 5000-byte one counts as
    // oversized. All three were dropped during the first read's drain.
    QCOMPARE(dropped.malformed, 2u);
    QCOMPARE(dropped.oversized, 1u);
    // Records 2 and 3 were stored by that same drain, in order, despite the junk between them.
    QCOMPARE(receiver.readAllIds(), idRange(2, 3));
    QCOMPARE(receiver.takeDropped().malformed, 0u); // taking them clears the counts
    vkxDroppedDatagrams untouched;
    QCOMPARE(vkxNetTakeDropped(nullptr, &untouched), int(vkxNetInvalidHandle));
}

namespace {
// Stored means the read answered OK or changed the state; the other three leave the state
// unchanged and differ only in which drop count rose.
enum Verdict { Stored, Ignored, Malformed, Oversized };

// Primes a receiver with records 1 and 2 and a constants record and hands out record 1 and the
// constants. Then the datagram alone: a constants read drains it, and the verdict follows from
// what that read answers, whether the state changed and what was dropped. Then record 3 behind
// it: answers the record numbers handed out until 4.
QList<int> readsAfter(Receiver &receiver, const QByteArray &datagram, Verdict &verdict) {
    receiver.send(binaryDatagram(numberedParams(1)));
    receiver.send(binaryDatagram(numberedParams(2)));
    receiver.send(binaryDatagram(sensorConstants(36, 24)));
    waitForDatagram(receiver.handle);
    vkxCameraParams params;
    // Hands out record 1 and leaves record 2 in the ring, so every list of reads starts with 2.
    receiver.readParams(params);
    vkxCameraConstants constants;
    // Takes the constants, so a later constants read answers 4 unless the datagram under test
    // stores new ones.
    receiver.readConstants(constants);
    const QByteArray before = receiver.snapshot();

    receiver.send(datagram);
    waitForDatagram(receiver.handle);
    // A parameter record stored by this drain still answers 4 here, but it changes the snapshot,
    // so it counts as Stored.
    const int status = receiver.readConstants(constants);
    const vkxDroppedDatagrams dropped = receiver.takeDropped();
    // Both conditions are needed: an unchanged snapshot alone would miss constants that replace
    // equal ones but still answer OK.
    const bool unchanged = status == vkxNetDataUnavailable && receiver.snapshot() == before;
    if (unchanged && dropped.malformed == 1 && dropped.oversized == 0)
        verdict = Malformed;
    else if (unchanged && dropped.malformed == 0 && dropped.oversized == 1)
        verdict = Oversized;
    else if (unchanged && dropped.malformed == 0 && dropped.oversized == 0)
        verdict = Ignored;
    else
        verdict = Stored;

    receiver.send(binaryDatagram(numberedParams(3)));
    waitForDatagram(receiver.handle);
    QList<int> reads;
    int result;
    // The cap of 40 ends the loop even if reads never answer 4; a failing status is listed as its
    // negative.
    while ((result = receiver.readParams(params)) != vkxNetDataUnavailable && reads.size() < 40)
        reads.append(result == vkxNetOk ? int(params.recordId) : -result);
    return reads;
}
} // namespace

void TrackingReceiverTest::datagramChecks_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QList<int>>("reads");

    // Record 2 from priming, then record 3: nothing from the datagram under test was handed out.
    const QList<int> skipped{2, 3};
    // Record 7 from the datagram sits between them when it was stored as a parameter record.
    const QList<int> accepted{2, 7, 3};
    const QByteArray params = binaryDatagram(numberedParams(7));
    const QByteArray constants = binaryDatagram(sensorConstants(36, 24));
    const QByteArray text = textDatagram('P', paramsText).replace("I9", "I7");
    // Newlines pad the text record to exactly 4096 bytes, the largest size kept.
    const QByteArray paddedText = text + QByteArray(4096 - text.size(), '\n');

    // An empty datagram is neither stored nor counted as dropped.
    QTest::newRow("zero bytes") << QByteArray() << int(Ignored) << skipped;
    QTest::newRow("header only") << datagramHeader('P', 'A') << int(Malformed) << skipped;
    QTest::newRow("nine bytes") << sized(datagramHeader('P', 'B'), 9, 0) << int(Malformed)
                                << skipped;
    QTest::newRow("binary params of 207 bytes") << params.left(207) << int(Malformed) << skipped;
    // A binary parameter record is taken only at exactly 208 bytes; one byte fewer or more is
    // malformed.
    QTest::newRow("binary params of 208 bytes") << params << int(Stored) << accepted;
    QTest::newRow("binary params of 209 bytes") << params + '\0' << int(Malformed) << skipped;
    QTest::newRow("binary params of 4096 bytes")
        << sized(params, 4096, 0) << int(Malformed) << skipped;
    // At 4097 bytes the size limit applies before any format check, so the verdict turns from
    // malformed to oversized.
    QTest::newRow("binary params of 4097 bytes")
        << sized(params, 4097, 0) << int(Oversized) << skipped;
    QTest::newRow("binary params of 65507 bytes")
        << sized(params, 65507, 0) << int(Oversized) << skipped;
    QTest::newRow("binary constants of 71 bytes")
        << constants.left(71) << int(Malformed) << skipped;
    // Stored, but as constants, so the parameter reads that follow still see only records 2 and 3.
    QTest::newRow("binary constants of 72 bytes") << constants << int(Stored) << skipped;
    QTest::newRow("binary constants of 73 bytes") << constants + '\0' << int(Malformed) << skipped;
    QTest::newRow("text to the last of 4096 bytes") << paddedText << int(Stored) << accepted;
    QTest::newRow("text of 4097 bytes") << paddedText + ' ' << int(Oversized) << skipped;
    // Bytes from the zero byte on do not stop the text record from being stored.
    QTest::newRow("text with zero byte and junk")
        << text + QByteArray("\0 junk", 6) << int(Stored) << accepted;
    QTest::newRow("malformed parameter text")
        << textDatagram('P', "11 1 2 3") << int(Malformed) << skipped;
    QTest::newRow("malformed constants text")
        << textDatagram('C', "1920 1080") << int(Malformed) << skipped;
    // Bytes 5, 6 and 7 of the header, counting from zero, are the zero byte, the record type and
    // the encoding; each must match exactly, including case.
    QTest::newRow("sixth magic byte not zero")
        << QByteArray(params).replace(5, 1, "!") << int(Malformed) << skipped;
    QTest::newRow("wrong magic letter")
        << QByteArray(params).replace(0, 1, "d") << int(Malformed) << skipped;
    QTest::newRow("lower-case record type")
        << QByteArray(params).replace(6, 1, "p") << int(Malformed) << skipped;
    QTest::newRow("lower-case encoding")
        << QByteArray(params).replace(7, 1, "b") << int(Malformed) << skipped;
    QTest::newRow("unknown record type")
        << QByteArray(params).replace(6, 1, "X") << int(Malformed) << skipped;
}

void TrackingReceiverTest::datagramChecks() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, verdict);
    QFETCH(QList<int>, reads);
    Receiver receiver;
    QVERIFY(receiver.port);
    // Every branch in readsAfter assigns the verdict, so this starting value never decides the
    // row.
    Verdict actual = Stored;
    QCOMPARE(readsAfter(receiver, datagram, actual), reads);
    QCOMPARE(int(actual), verdict);
}

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

QByteArray withLens(double lens, std::uint32_t flags = 0) {
    vkxCameraParams params = numberedParams(7);
    // The flags are replaced, so with the default of 0 the pose is read as a matrix.
    params.modeFlags = flags;
    params.lensValue = lens;
    return binaryDatagram(params);
}
QByteArray withPoseValue(int element, double value, std::uint32_t flags) {
    vkxCameraParams params = numberedParams(7);
    params.modeFlags = flags;
    // The flags decide whether this element is read as one of six values or as one of the matrix
    // elements.
    params.poseValues[element] = value;
    return binaryDatagram(params);
}
} // namespace

// A NaN or an infinity in a real that reaches a sample or the constants makes the record
// malformed, whether it was sent in binary or came from a text number beyond the double range.
// Reals that nothing reads may hold anything.
void TrackingReceiverTest::nonFiniteFields_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("stored");

    vkxCameraParams params = numberedParams(7);
    params.focusDistance = -infinity;
    QTest::newRow("binary focus distance minus infinity") << binaryDatagram(params) << false;
    params = numberedParams(7);
    params.centerShiftY = notANumber;
    QTest::newRow("binary centre shift NaN") << binaryDatagram(params) << false;
    QTest::newRow("binary lens NaN") << withLens(notANumber) << false;
    // The largest finite double is kept; only NaN and infinities are rejected.
    QTest::newRow("binary lens as largest double") << withLens(1.7976931348623157e308) << true;
    QTest::newRow("binary translation infinite") << withPoseValue(13, infinity, 0) << false;
    QTest::newRow("binary six-value roll NaN")
        << withPoseValue(5, notANumber, vkxMode::euler) << false;
    // In the six-value form, element 6 lies beyond the six values read, so a NaN there is kept.
    QTest::newRow("binary six-value unused element NaN")
        << withPoseValue(6, notANumber, vkxMode::euler) << true;
    // The matrix's bottom row is read only when the studio-to-camera inversion needs it, so a NaN
    // there matters only with that flag.
    QTest::newRow("binary matrix bottom row NaN, not inverted")
        << withPoseValue(15, notANumber, 0) << true;
    QTest::newRow("binary matrix bottom row NaN, inverted")
        << withPoseValue(15, notANumber, vkxMode::studioToCamera) << false;
    params = numberedParams(7);
    params.spareReal = infinity;
    QTest::newRow("binary spare real infinite") << binaryDatagram(params) << true;

    vkxCameraConstants constants = sensorConstants(36, 24);
    constants.sensorHeight = notANumber;
    QTest::newRow("binary sensor height NaN") << binaryDatagram(constants) << false;
    constants = sensorConstants(36, 24);
    constants.spareReal2 = notANumber;
    QTest::newRow("binary constants spare real NaN") << binaryDatagram(constants) << true;

    // A text number beyond the double range becomes an infinity and is rejected like a binary one,
    // unless it lies in a spare field.
    QTest::newRow("text lens beyond the double range")
        << textDatagram('P', "11 1 2 3 0 0 0 1e999 0 0 0 0 0 0 42") << false;
    QTest::newRow("text six-value pose beyond the double range")
        << textDatagram('P', "11 1 -2e400 3 0 0 0 35 0 0 0 0 0 0 42") << false;
    QTest::newRow("text spare real beyond the double range")
        << textDatagram('P', "11 1 2 3 0 0 0 35 0 0 0 0 0 1e999 42") << true;
    QTest::newRow("text sensor width beyond the double range")
        << textDatagram('C', "1920 1080 0 0 0 0 1e999 24 0 0") << false;
    QTest::newRow("text constants spare real beyond the double range")
        << textDatagram('C', "1920 1080 0 0 0 0 36 24 0 -1e999") << true;
}

void TrackingReceiverTest::nonFiniteFields() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, stored);
    Receiver receiver;
    QVERIFY(receiver.send(datagram));
    QVERIFY(waitForDatagram(receiver.handle));
    // Taken before either read; the first read's drain is what stores or drops the datagram.
    const QByteArray before = receiver.snapshot();
    vkxCameraParams params;
    vkxCameraConstants constants;
    const int paramsStatus = receiver.readParams(params);
    const int constantsStatus = receiver.readConstants(constants);
    // The datagram is one record of either kind, so if it is stored, exactly the matching read
    // answers OK.
    QCOMPARE(paramsStatus == vkxNetOk || constantsStatus == vkxNetOk, stored);
    QCOMPARE(receiver.takeDropped().malformed, stored ? 0u : 1u);
    // A rejected record must leave every stored byte as it was, not just skip the OK answer.
    if (!stored)
        QCOMPARE(receiver.snapshot(), before);
}

// Every proper prefix of a binary datagram and of a text datagram, each sent on its own: it is
// dropped as malformed and the receiver's state stays exactly as it was, except for text
// prefixes that still end in a digit of the last field, which are well formed.
void TrackingReceiverTest::everyPrefixIsRejectedCleanly() {
    Receiver receiver;
    QVERIFY(receiver.port);
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(receiver.send(binaryDatagram(sensorConstants(36, 24))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraConstants constants;
    // Taken now, so each later constants read answers 4 unless a prefix is stored as new
    // constants.
    QCOMPARE(receiver.readConstants(constants), int(vkxNetOk));

    const QByteArray text = textDatagram('P', paramsText);
    // Index of the first character of the last field, 1234. Any prefix longer than this ends in a
    // digit of it, for example cut after "12", and so parses as record 9 with a shorter frame
    // count.
    const int framesAt = text.lastIndexOf(' ') + 1;
    const QList<QByteArray> wholes{binaryDatagram(numberedParams(2)),
                                   binaryDatagram(sensorConstants(1, 1)), text,
                                   textDatagram('C', "0x780 1080 0 0 0 0 36 24 0 0")};
    for (const QByteArray &whole : wholes) {
        // Only proper prefixes, from one byte up to one short of the whole.
        for (int length = 1; length < whole.size(); ++length) {
            const QByteArray before = receiver.snapshot();
            QVERIFY(receiver.send(whole.left(length)));
            QVERIFY(waitForDatagram(receiver.handle));
            const bool wellFormed = whole == text && length > framesAt;
            // Answers 4 for every prefix: malformed ones are dropped, and a well-formed text
            // prefix is a parameter record, not constants.
            QCOMPARE(receiver.readConstants(constants), int(vkxNetDataUnavailable));
            if (!wellFormed) {
                QCOMPARE(receiver.takeDropped().malformed, 1u);
                QCOMPARE(receiver.snapshot(), before);
                continue;
            }
            QCOMPARE(receiver.takeDropped().malformed, 0u);
            // Record 1 has waited in the ring since the start, and record 9 comes from the prefix.
            QCOMPARE(receiver.readAllIds(), (std::vector<std::uint32_t>{1, 9}));
            QVERIFY(receiver.send(binaryDatagram(numberedParams(1)))); // back to one waiting
            QVERIFY(waitForDatagram(receiver.handle));
            // Drains the resent record into the ring without handing it out, so the socket is
            // empty before the next prefix.
            QCOMPARE(receiver.readConstants(constants), int(vkxNetDataUnavailable));
        }
    }
}

QTEST_GUILESS_MAIN(TrackingReceiverTest)
#include "TrackingReceiverTest.moc"
