// PhidgetInterface on scripted boards: the console lines of its start-up, input changes
// delivered from another thread as the board's library delivers them, and its destruction while
// changes keep coming.

#include "PhidgetInterface.h"
#include "BoardTestHook.h"
#include "StdoutCapture.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QByteArray opening = "Opening...\n";
const QByteArray waiting = "Waiting for Phidget Board to be attached....";
const QByteArray invalidArgumentText =
    "An argument was not valid: a missing board handle or an unknown status code.";

constexpr int noCode = -1;

// An attached board whose library promises nothing about its handler's calls.
boardtest::ScriptedBoard promiselessBoard() {
    boardtest::ScriptedBoard script;
    script.keepsCallingFirstHandler = true;
    return script;
}

} // namespace

class PhidgetInterfaceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { boardtest::resetBoardLibrary(); }
    void cleanupTestCase() { boardtest::resetBoardLibrary(); }

    void startUpConsole_data() {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<int>("failingLookupCode");
        QTest::addColumn<int>("failingLookupStatus");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no board: the wait runs out, its problem ends the waiting line")
            << false << 0 << noCode << 0
            << opening + waiting +
                   "Problem waiting for attachment: Timed out: no input board attached.\n";
        QTest::newRow("board attached: the waiting line stays open")
            << true << 0 << noCode << 0 << opening + waiting;
        QTest::newRow("creation fails: its two lines first, the later steps still made")
            << true << int(PHIDGET_STATUS_OUT_OF_RESOURCES) << noCode << 0
            << "Error: An error occurred with code 5.\n"
               "The description for this error is: Out of resources.\n" +
                   opening + waiting + "Problem waiting for attachment: " + invalidArgumentText +
                   "\n";
        QTest::newRow("creation fails with a code the library cannot describe")
            << true << 77 << noCode << 0
            << "Error: An error occurred with code 77.\n"
               "Error: An error occurred with code 1.\n"
               "The description for this error is: " +
                   invalidArgumentText +
                   "\n"
                   "The description for this error is: \n" +
                   opening + waiting + "Problem waiting for attachment: " + invalidArgumentText +
                   "\n";
        QTest::newRow("lookup of the creation's description fails")
            << true << int(PHIDGET_STATUS_OUT_OF_RESOURCES) << int(PHIDGET_STATUS_OUT_OF_RESOURCES)
            << int(PHIDGET_STATUS_TIMEOUT)
            << "Error: An error occurred with code 5.\n"
               "Error: An error occurred with code 3.\n"
               "The description for this error is: Timed out: no input board attached.\n"
               "The description for this error is: \n" +
                   opening + waiting + "Problem waiting for attachment: " + invalidArgumentText +
                   "\n";
        QTest::newRow("lookup of the attachment problem's description fails")
            << true << int(PHIDGET_STATUS_OUT_OF_RESOURCES) << int(PHIDGET_STATUS_INVALID_ARGUMENT)
            << int(PHIDGET_STATUS_TIMEOUT)
            << "Error: An error occurred with code 5.\n"
               "The description for this error is: Out of resources.\n" +
                   opening + waiting + "Problem waiting for attachment: \n";
    }

    void startUpConsole() {
        QFETCH(bool, scripted);
        QFETCH(int, createStatus);
        QFETCH(int, failingLookupCode);
        QFETCH(int, failingLookupStatus);
        QFETCH(QByteArray, expected);
        if (scripted) {
            boardtest::ScriptedBoard script;
            script.createStatus = createStatus;
            boardtest::installScriptedBoards(script);
        }
        if (failingLookupCode != noCode)
            QVERIFY(boardtest::failDescriptionLookup(failingLookupCode, failingLookupStatus));

        StdoutCapture console;
        QElapsedTimer clock;
        clock.start();
        PhidgetInterface board;
        const qint64 elapsed = clock.elapsed();
        // What reached the console, unflushed by the test: the open waiting line included.
        QCOMPARE(console.peek(), expected);
        if (!scripted)
            QVERIFY2(elapsed >= 2000, "the wait for a board that is not there is cut short");
    }

    // The library's calls in the constructor's order, with what each is passed: the handler is in
    // place, with the interface as its user pointer, before the board is opened, and the board is
    // opened by the serial number that stands for any board.
    void boardSteps_data() {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<QStringList>("steps");
        const QString install =
            "CPhidgetInterfaceKit_set_OnInputChange_Handler(%1, handler, the interface)";
        QTest::newRow("board attached")
            << true << 0
            << QStringList{"CPhidgetInterfaceKit_create -> board", install.arg("board"),
                           "CPhidget_open(board, -1)", "CPhidget_waitForAttachment(board, 2000)"};
        QTest::newRow("no board: the wait's status is looked up")
            << false << 0
            << QStringList{"CPhidgetInterfaceKit_create -> board", install.arg("board"),
                           "CPhidget_open(board, -1)", "CPhidget_waitForAttachment(board, 2000)",
                           "CPhidget_getErrorDescription(3)"};
        QTest::newRow("creation fails: every later step is still made")
            << true << int(PHIDGET_STATUS_OUT_OF_RESOURCES)
            << QStringList{"CPhidgetInterfaceKit_create -> no board",
                           "CPhidget_getErrorDescription(5)",
                           install.arg("no board"),
                           "CPhidget_open(no board, -1)",
                           "CPhidget_waitForAttachment(no board, 2000)",
                           "CPhidget_getErrorDescription(1)"};
    }

    void boardSteps() {
        QFETCH(bool, scripted);
        QFETCH(int, createStatus);
        QFETCH(QStringList, steps);
        if (scripted) {
            boardtest::ScriptedBoard script;
            script.createStatus = createStatus;
            boardtest::installScriptedBoards(script);
        }
        StdoutCapture console;
        PhidgetInterface board;
        const std::vector<boardtest::BoardCall> calls = boardtest::recordedCalls();

        PhidgetKitHandle made = calls.empty() ? nullptr : calls.front().kit;
        const auto kitName = [&](PhidgetKitHandle kit) {
            return kit == nullptr ? QString("no board")
                   : kit == made  ? QString("board")
                                  : QString("another board");
        };
        QStringList madeSteps;
        for (const boardtest::BoardCall &call : calls) {
            const QString function = QString::fromStdString(call.function);
            if (function == "CPhidgetInterfaceKit_create")
                madeSteps << function + " -> " + kitName(call.kit);
            else if (function == "CPhidgetInterfaceKit_set_OnInputChange_Handler")
                madeSteps << QString("%1(%2, %3, %4)")
                                 .arg(function, kitName(call.kit),
                                      call.handler != nullptr ? "handler" : "no handler",
                                      call.userPtr == &board ? "the interface" : "another pointer");
            else if (function == "CPhidget_getErrorDescription")
                madeSteps << QString("%1(%2)").arg(function).arg(call.number);
            else
                madeSteps
                    << QString("%1(%2, %3)").arg(function, kitName(call.kit)).arg(call.number);
        }
        QCOMPARE(madeSteps, steps);
    }

    // Each failed lookup is described in turn, so failing lookups that form a loop would never
    // end: the test hook refuses them and leaves the lookups as they were.
    void failingLookupsNeverFormALoop_data() {
        QTest::addColumn<QList<int>>("setBefore"); // code, status, code, status ...
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a lookup failing with its own code")
            << QList<int>{} << int(PHIDGET_STATUS_INVALID_ARGUMENT)
            << int(PHIDGET_STATUS_INVALID_ARGUMENT) << false;
        QTest::newRow("two lookups failing with each other")
            << QList<int>{PHIDGET_STATUS_OUT_OF_RESOURCES, PHIDGET_STATUS_TIMEOUT}
            << int(PHIDGET_STATUS_TIMEOUT) << int(PHIDGET_STATUS_OUT_OF_RESOURCES) << false;
        QTest::newRow("a loop through the lookup of a code the library does not know")
            << QList<int>{} << int(PHIDGET_STATUS_INVALID_ARGUMENT) << 77 << false;
        QTest::newRow("a chain that ends in a lookup that works")
            << QList<int>{PHIDGET_STATUS_OUT_OF_RESOURCES, PHIDGET_STATUS_TIMEOUT}
            << int(PHIDGET_STATUS_TIMEOUT) << 77 << true;
    }

    void failingLookupsNeverFormALoop() {
        QFETCH(QList<int>, setBefore);
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(bool, accepted);
        for (int i = 0; i + 1 < setBefore.size(); i += 2)
            QVERIFY(boardtest::failDescriptionLookup(setBefore[i], setBefore[i + 1]));
        const char *before = nullptr;
        const int statusBefore = CPhidget_getErrorDescription(code, &before);

        QCOMPARE(boardtest::failDescriptionLookup(code, status), accepted);
        const char *after = nullptr;
        const int statusAfter = CPhidget_getErrorDescription(code, &after);
        QCOMPARE(statusAfter, accepted ? status : statusBefore);
        if (!accepted)
            QCOMPARE(after, before);
    }

    void inputChanges_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("triggers");
        QTest::newRow("input 1 to state 1 triggers") << 1 << 1 << 1;
        QTest::newRow("input 1 to state 0 only prints") << 1 << 0 << 0;
        QTest::newRow("input 1 to another state only prints") << 1 << 2 << 0;
        QTest::newRow("input 0 to state 1 only prints") << 0 << 1 << 0;
        QTest::newRow("input 2 to state 1 only prints") << 2 << 1 << 0;
    }

    void inputChanges() {
        QFETCH(int, index);
        QFETCH(int, state);
        QFETCH(int, triggers);
        boardtest::installScriptedBoards({});
        StdoutCapture console;
        PhidgetInterface board;
        const QByteArray startUp = console.peek();

        // What had reached the console at each emission, seen on the emitting thread.
        QList<QByteArray> printedAtEmission;
        connect(&board, &PhidgetInterface::triggered,
                [&] { printedAtEmission.append(console.peek()); });
        // The main window's path: queued to the thread that owns the receiver.
        QObject guiThreadReceiver;
        int queuedTriggers = 0;
        connect(&board, &PhidgetInterface::triggered, &guiThreadReceiver,
                [&] { ++queuedTriggers; });

        bool delivered = false;
        std::thread library([&] {
            delivered = boardtest::fireInputChange(boardtest::lastCreatedBoard(), index, state);
        });
        library.join();
        QVERIFY(delivered);

        const QByteArray line = QByteArray("Digital Input: ") + QByteArray::number(index) +
                                " > State: " + QByteArray::number(state) + "\n";
        // The line counts as printed once it has reached the console, flushed by the handler.
        QCOMPARE(console.peek(), startUp + line);
        QCOMPARE(printedAtEmission.size(), triggers);
        if (triggers == 1)
            QCOMPARE(printedAtEmission.first(), startUp); // emitted before its line
        QCoreApplication::sendPostedEvents();
        QCOMPARE(queuedTriggers, triggers);
    }

    // Two threads keep firing input 1 going to state 1 while the interface is destroyed, on a
    // library that keeps calling its handler regardless: once destruction is over, no call reaches
    // the interface and none prints (under the sanitizer builds, a late call is a use after free).
    void destroyedWhileInputsChange() {
        boardtest::installScriptedBoards(promiselessBoard());
        StdoutCapture console; // keeps the many input lines out of the test log
        auto *board = new PhidgetInterface;
        PhidgetKitHandle kit = boardtest::lastCreatedBoard();

        std::atomic<bool> destroyed{false};
        std::atomic<bool> stop{false};
        std::atomic<int> emissions{0};
        std::atomic<int> emissionsAfterDestruction{0};
        std::atomic<int> firedAfterDestruction{0};
        std::atomic<int> deliveredAfterDestruction{0};
        connect(board, &PhidgetInterface::triggered, [&] {
            ++emissions;
            if (destroyed)
                ++emissionsAfterDestruction;
        });
        const auto fire = [&] {
            while (!stop) {
                const bool afterDestruction = destroyed;
                const bool delivered = boardtest::fireInputChange(kit, 1, 1);
                if (afterDestruction) {
                    ++firedAfterDestruction;
                    if (delivered)
                        ++deliveredAfterDestruction;
                }
            }
        };
        std::thread first(fire);
        std::thread second(fire);
        const auto joinAll = qScopeGuard([&] {
            stop = true;
            for (std::thread *thread : {&first, &second})
                if (thread->joinable())
                    thread->join();
        });

        QTRY_VERIFY_WITH_TIMEOUT(emissions >= 200, 60000);
        delete board;
        const QByteArray printedByDestruction = console.peek();
        destroyed = true;
        QTRY_VERIFY_WITH_TIMEOUT(firedAfterDestruction >= 200, 60000);
        stop = true;
        first.join();
        second.join();

        // The library did call the handler afterwards; the interface turned every call away.
        QCOMPARE(deliveredAfterDestruction.load(), firedAfterDestruction.load());
        QCOMPARE(emissionsAfterDestruction.load(), 0);
        QCOMPARE(console.peek(), printedByDestruction);
    }

    // A call of the handler under way when destruction begins holds the destruction up until it
    // has finished, and calls that start meanwhile are turned away, on a library that neither
    // waits for the call nor stops calling.
    void destructionWaitsForTheRunningCall() {
        boardtest::installScriptedBoards(promiselessBoard());
        StdoutCapture console;
        auto *board = new PhidgetInterface;
        PhidgetKitHandle kit = boardtest::lastCreatedBoard();

        std::mutex mutex;
        std::condition_variable changed;
        bool inCall = false;
        bool released = false;
        connect(board, &PhidgetInterface::triggered, [&] {
            std::unique_lock<std::mutex> lock(mutex);
            inCall = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
        });
        const auto release = [&] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                released = true;
            }
            changed.notify_all();
        };
        std::atomic<bool> deleted{false};
        QByteArray printedByDestruction;
        std::thread library([&] { boardtest::fireInputChange(kit, 1, 1); });
        std::thread destroyer;
        // Whatever a check below finds, the call is let go and both threads are joined.
        const auto joinAll = qScopeGuard([&] {
            release();
            for (std::thread *thread : {&library, &destroyer})
                if (thread->joinable())
                    thread->join();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            QVERIFY(changed.wait_for(lock, std::chrono::seconds(60), [&] { return inCall; }));
        }

        destroyer = std::thread([&] {
            delete board;
            printedByDestruction = console.peek();
            deleted = true;
        });
        // A change of another input prints its line while the interface admits calls; once its
        // destruction has begun, the change is turned away.
        const auto probeTurnedAway = [&] {
            const QByteArray before = console.peek();
            boardtest::fireInputChange(kit, 2, 1);
            return console.peek() == before;
        };
        QTRY_VERIFY_WITH_TIMEOUT(probeTurnedAway(), 60000);
        const bool deletedDuringCall = deleted;
        release();
        library.join();
        destroyer.join();

        QVERIFY2(!deletedDuringCall, "the interface went while its handler was still running");
        QVERIFY(deleted);
        QVERIFY2(printedByDestruction.endsWith("Digital Input: 1 > State: 1\n"),
                 "the running call had not finished when destruction ended");
    }
};

QTEST_GUILESS_MAIN(PhidgetInterfaceTest)
#include "PhidgetInterfaceTest.moc"
