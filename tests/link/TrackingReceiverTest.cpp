// The tracking receiver over real UDP sockets on 127.0.0.1.

#include "LinkTestSupport.h"
#include "TrackingReceiverState.h"

#include <QtTest>
#include <vector>

namespace {

// A receiver on a free port, closed at the end of the test.
struct Receiver {
    vkxHandle handle = nullptr;
    std::uint16_t port = openOnFreePort(&handle);
    UdpSender sender;

    ~Receiver() {
        if (handle)
            vkxNetClose(handle);
    }
    bool send(const QByteArray &datagram) { return sender.send(port, datagram); }
    int readParams(vkxCameraParams &params) { return vkxNetReadParams(handle, &params); }
    int readConstants(vkxCameraConstants &constants) {
        return vkxNetReadConstants(handle, &constants);
    }
    // The whole receiver state, byte for byte: ring, indices, count and constants.
    QByteArray snapshot() const {
        return QByteArray(reinterpret_cast<const char *>(handle), sizeof *handle);
    }
    // The record numbers handed out until the receiver answers 4.
    std::vector<std::uint32_t> readAllIds() {
        std::vector<std::uint32_t> ids;
        vkxCameraParams params;
        int status;
        while ((status = readParams(params)) == vkxNetOk)
            ids.push_back(params.recordId);
        if (status != vkxNetDataUnavailable)
            ids.push_back(0xDEAD0000u + std::uint32_t(status));
        return ids;
    }
};

std::vector<std::uint32_t> idRange(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

const QByteArray paramsText = "I9 10 1 0 0 0 1 0 0 0 1 4.5 5 6 35 0 0 0 0 2 0 1234";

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
    void malformedDatagramEndsDrainAndLeavesNoTrace();
    void datagramChecks_data();
    void datagramChecks();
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
    QTest::newRow("five is unknown") << 5 << QByteArray("Unknown error !");
    QTest::newRow("minus one is unknown") << -1 << QByteArray("Unknown error !");
}

void TrackingReceiverTest::statusTexts() {
    QFETCH(int, status);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray(vkxNetStatusText(status)), text);
}

void TrackingReceiverTest::openFailsOnBadOrBusyPort() {
    vkxHandle handle = reinterpret_cast<vkxHandle>(this);
    QCOMPARE(vkxNetOpen(0, &handle), int(vkxNetOperationFailed));
    QCOMPARE(handle, nullptr);
    handle = reinterpret_cast<vkxHandle>(this);
    QCOMPARE(vkxNetOpen(-5, &handle), int(vkxNetOperationFailed));
    QCOMPARE(handle, nullptr);

    Receiver first;
    QVERIFY(first.port);
    handle = reinterpret_cast<vkxHandle>(this);
    QCOMPARE(vkxNetOpen(first.port, &handle), int(vkxNetOperationFailed)); // no address reuse
    QCOMPARE(handle, nullptr);

    // Once closed, the port opens again.
    QCOMPARE(vkxNetClose(first.handle), int(vkxNetOk));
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
        const std::uint32_t base = round * 100;
        for (int id = 1; id <= sent; ++id)
            QVERIFY(receiver.send(binaryDatagram(numberedParams(base + std::uint32_t(id)))));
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
    QCOMPARE(receiver.readConstants(constants), int(vkxNetOk));
    QCOMPARE(constants.sensorWidth, 30.0);
    vkxCameraConstants untouched = sensorConstants(1, 2);
    QCOMPARE(receiver.readConstants(untouched), int(vkxNetDataUnavailable));
    QCOMPARE(untouched.sensorWidth, 1.0);
}

void TrackingReceiverTest::eachReadDrainsBothKinds() {
    Receiver receiver;
    QVERIFY(receiver.send(textDatagram('C', "I4 1920 1080 0 0 0 0 36 24 0 0")));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(waitForDatagram(receiver.handle));

    vkxCameraParams params;
    QCOMPARE(receiver.readParams(params), int(vkxNetOk));
    QCOMPARE(params.recordId, 1u);
    QCOMPARE(receiver.readParams(params), int(vkxNetDataUnavailable));
    vkxCameraConstants constants{};
    QCOMPARE(receiver.readConstants(constants), int(vkxNetOk)); // stored by the params drain
    QCOMPARE(constants.recordId, 4u);
    QCOMPARE(constants.imageWidth, 1920);

    QVERIFY(receiver.send(textDatagram('P', paramsText)));
    QVERIFY(waitForDatagram(receiver.handle));
    QCOMPARE(receiver.readConstants(constants), int(vkxNetDataUnavailable));
    QCOMPARE(receiver.readParams(params), int(vkxNetOk)); // stored by the constants drain
    QCOMPARE(params.recordId, 9u);
    QCOMPARE(params.timecodeFrames, 1234u);
}

void TrackingReceiverTest::zeroLengthDatagramEndsDrain() {
    Receiver receiver;
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(receiver.send(QByteArray()));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(2))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraParams params;
    QCOMPARE(receiver.readParams(params), int(vkxNetOk));
    QCOMPARE(params.recordId, 1u);
    QCOMPARE(receiver.handle->newRecordCount, 0); // record 2 is still queued on the socket
    QCOMPARE(receiver.readAllIds(), idRange(2, 2));
}

void TrackingReceiverTest::malformedDatagramEndsDrainAndLeavesNoTrace() {
    Receiver receiver;
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(receiver.send(textDatagram('P', "I5 junk")));
    QVERIFY(receiver.send(binaryDatagram(numberedParams(2))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraParams params;
    QCOMPARE(receiver.readParams(params), int(vkxNetInvalidVersion));
    QCOMPARE(receiver.handle->newRecordCount, 1); // record 1 stored, record 2 still queued
    // The caller may read on: the stored record, then the one that waited behind.
    QCOMPARE(receiver.readAllIds(), idRange(1, 2));
}

namespace {
// Primes a receiver with records 1 and 2 and a constants record, hands out record 1, and
// answers what each further read gives until 4: a record number, or minus a failure code.
QList<int> readsAfter(Receiver &receiver, const QByteArray &datagram, bool &traceless) {
    receiver.send(binaryDatagram(numberedParams(1)));
    receiver.send(binaryDatagram(numberedParams(2)));
    receiver.send(binaryDatagram(sensorConstants(36, 24)));
    waitForDatagram(receiver.handle);
    vkxCameraParams params;
    receiver.readParams(params);
    const QByteArray before = receiver.snapshot();

    receiver.send(datagram);
    receiver.send(binaryDatagram(numberedParams(3))); // queued behind it
    waitForDatagram(receiver.handle);
    QList<int> reads;
    int status;
    while ((status = receiver.readParams(params)) != vkxNetDataUnavailable && reads.size() < 40) {
        if (reads.isEmpty())
            traceless = status != vkxNetOk && receiver.snapshot() == before;
        reads.append(status == vkxNetOk ? int(params.recordId) : -status);
    }
    return reads;
}
} // namespace

void TrackingReceiverTest::datagramChecks_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QList<int>>("reads");

    const QList<int> malformed{-3, 2, 3};
    const QList<int> tooLong{-1, 2, 3};
    const QList<int> accepted{2, 7, 3};
    const QByteArray params = binaryDatagram(numberedParams(7));
    const QByteArray constants = binaryDatagram(sensorConstants(36, 24));
    const QByteArray text = textDatagram('P', paramsText).replace("I9", "I7");
    const QByteArray paddedText = text + QByteArray(4096 - text.size(), '\n');

    QTest::newRow("zero bytes") << QByteArray() << QList<int>{2, 3};
    QTest::newRow("header only") << datagramHeader('P', 'A') << malformed;
    QTest::newRow("nine bytes") << sized(datagramHeader('P', 'B'), 9, 0) << malformed;
    QTest::newRow("binary params of 207 bytes") << params.left(207) << malformed;
    QTest::newRow("binary params of 208 bytes") << params << accepted;
    QTest::newRow("binary params of 209 bytes") << params + '\0' << malformed;
    QTest::newRow("binary params of 4096 bytes") << sized(params, 4096, 0) << malformed;
    QTest::newRow("binary params of 4097 bytes") << sized(params, 4097, 0) << tooLong;
    QTest::newRow("binary params of 65507 bytes") << sized(params, 65507, 0) << tooLong;
    QTest::newRow("binary constants of 71 bytes") << constants.left(71) << malformed;
    QTest::newRow("binary constants of 72 bytes") << constants << QList<int>{2, 3};
    QTest::newRow("binary constants of 73 bytes") << constants + '\0' << malformed;
    QTest::newRow("text to the last of 4096 bytes") << paddedText << accepted;
    QTest::newRow("text of 4097 bytes") << paddedText + ' ' << tooLong;
    QTest::newRow("text with zero byte and junk") << text + QByteArray("\0 junk", 6) << accepted;
    QTest::newRow("malformed parameter text") << textDatagram('P', "11 1 2 3") << malformed;
    QTest::newRow("malformed constants text") << textDatagram('C', "1920 1080") << malformed;
    QTest::newRow("sixth magic byte not zero")
        << QByteArray(params).replace(5, 1, "!") << malformed;
    QTest::newRow("wrong magic letter") << QByteArray(params).replace(0, 1, "d") << malformed;
    QTest::newRow("lower-case record type") << QByteArray(params).replace(6, 1, "p") << malformed;
    QTest::newRow("lower-case encoding") << QByteArray(params).replace(7, 1, "b") << malformed;
    QTest::newRow("unknown record type") << QByteArray(params).replace(6, 1, "X") << malformed;
}

void TrackingReceiverTest::datagramChecks() {
    QFETCH(QByteArray, datagram);
    QFETCH(QList<int>, reads);
    Receiver receiver;
    QVERIFY(receiver.port);
    bool traceless = false;
    QCOMPARE(readsAfter(receiver, datagram, traceless), reads);
    QCOMPARE(traceless, reads.first() < 0); // a failed read changed nothing of the state
}

// Every proper prefix of a binary datagram and of a text datagram, each sent on its own: the
// read answers 3 and the receiver's state stays exactly as it was, except for text prefixes
// that still end in a digit of the last field, which are well formed.
void TrackingReceiverTest::everyPrefixIsRejectedCleanly() {
    Receiver receiver;
    QVERIFY(receiver.port);
    QVERIFY(receiver.send(binaryDatagram(numberedParams(1))));
    QVERIFY(receiver.send(binaryDatagram(sensorConstants(36, 24))));
    QVERIFY(waitForDatagram(receiver.handle));
    vkxCameraConstants constants;
    QCOMPARE(receiver.readConstants(constants), int(vkxNetOk));

    const QByteArray text = textDatagram('P', paramsText);
    const int framesAt = text.lastIndexOf(' ') + 1;
    const QList<QByteArray> wholes{binaryDatagram(numberedParams(2)),
                                   binaryDatagram(sensorConstants(1, 1)), text,
                                   textDatagram('C', "0x780 1080 0 0 0 0 36 24 0 0")};
    for (const QByteArray &whole : wholes) {
        for (int length = 1; length < whole.size(); ++length) {
            const QByteArray before = receiver.snapshot();
            QVERIFY(receiver.send(whole.left(length)));
            QVERIFY(waitForDatagram(receiver.handle));
            const bool wellFormed = whole == text && length > framesAt;
            const int status = receiver.readConstants(constants);
            if (!wellFormed) {
                QCOMPARE(status, int(vkxNetInvalidVersion));
                QCOMPARE(receiver.snapshot(), before);
                continue;
            }
            QCOMPARE(status, int(vkxNetDataUnavailable));
            QCOMPARE(receiver.readAllIds(), (std::vector<std::uint32_t>{1, 9}));
            QVERIFY(receiver.send(binaryDatagram(numberedParams(1)))); // back to one waiting
            QVERIFY(waitForDatagram(receiver.handle));
            QCOMPARE(receiver.readConstants(constants), int(vkxNetDataUnavailable));
        }
    }
}

QTEST_GUILESS_MAIN(TrackingReceiverTest)
#include "TrackingReceiverTest.moc"
