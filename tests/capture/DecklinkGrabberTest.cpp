// The grabber against scripted cards installed in-process: both console streams byte for byte,
// the video input's calls, references released on every path, and frames pushed from a thread
// that acts as the card's own.

#include "DecklinkGrabber.h"
#include "CaptureTestSupport.h"
#include "ScriptedDeckLink.h"

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Registered so these types can serve as QTest data columns below.
Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(GUID)

namespace {

// The device listing for one card; index 0 is the one selected.
const QByteArray kStudioDevices = "DeckLink devices:\n"
                                  "   0 Studio Card (selected)\n";
const QByteArray kModesHeader = "Display modes for selected DeckLink device:\n";
// The rate is timeScale over frameDuration, 30000 / 1001 = 29.97 Hz, and the name is right-aligned
// in 19 columns.
const QByteArray kNtscLine = "               NTSC:  720 x  486 @ 29.97 Hz\n";
const QByteArray kStudioHdLines = "            1080i50: 1920 x 1080 @ 25 Hz\n"
                                  "            1080p25: 1920 x 1080 @ 25 Hz\n"
                                  "            1080i60: 1920 x 1080 @ 29.97 Hz\n"
                                  "            1080p30: 1920 x 1080 @ 30 Hz\n";
const QByteArray kStudio1080p24Line = "            1080p24: 1920 x 1080 @ 24 Hz\n";
// Every Studio Card mode in the card's order, as printed before a mode is chosen.
const QByteArray kStudioModes = kModesHeader + kNtscLine + kStudioHdLines + kStudio1080p24Line;
const QByteArray kStarting = "Enabling video input.\n"
                             "Starting video streaming.\n";

// The input calls stopCapture records, in order; the last is the scripted input noting that
// releasing it dropped the callback to zero references.
const std::string kStopCalls[] = {"StopStreams", "DisableVideoInput",
                                  "input released, callback Release=0"};

// The input calls of a successful start on the mode whose code is given as eight hex digits, e.g.
// "00000021" for 1080i50.
std::vector<std::string> startCalls(const std::string &modeCode) {
    return {"GetDisplayModeIterator",
            "DoesSupportVideoMode mode=" + modeCode +
                " pixelFormat=32767579 flags=00000000 preset=0 substitute=none",
            "SetCallback AddRef=1",
            "EnableVideoInput mode=" + modeCode + " pixelFormat=32767579 flags=00000000",
            "StartStreams"};
}

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Reads the grabber's four references directly; a failed start must leave none of them held.
bool holdsAll(const DecklinkGrabber &grabber) {
    return grabber.deviceIterator && grabber.captureDevice && grabber.videoInput &&
           grabber.displayMode;
}

bool holdsNone(const DecklinkGrabber &grabber) {
    return !grabber.deviceIterator && !grabber.captureDevice && !grabber.videoInput &&
           !grabber.displayMode;
}

// Pushes one frame from a thread of its own, as the card's driver would, and waits for it.
bool deliverFromCardThread(ScriptedDeckLink &card, const ScriptedFrame &frame) {
    bool delivered = false;
    std::thread cardThread([&] { delivered = card.deliverFrame(frame); });
    // join orders the thread's write to delivered before the read below.
    cardThread.join();
    return delivered;
}

// Each write to `fd` while `work` runs, one element per write: a socket of ordered records keeps
// the boundaries that a pipe or a file would merge.
QList<QByteArray> writesTo(int fd, const std::function<void()> &work) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
        return {"socketpair failed"};
    // Flushing all streams first keeps earlier buffered text out of the capture.
    std::fflush(nullptr);
    const int saved = dup(fd);
    dup2(ends[0], fd);
    close(ends[0]);
    work();
    // Flushed again so text the work left in stdio buffers lands in the socket before fd is
    // restored.
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    QList<QByteArray> writes;
    char buffer[65536];
    ssize_t got = 0;
    // MSG_DONTWAIT lets the loop end once the queued records are read rather than wait for more.
    while ((got = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        writes.append(QByteArray(buffer, int(got)));
    close(ends[1]);
    return writes;
}

// The calls recorded from `first` on.
QStringList callsFrom(const std::vector<std::string> &calls, std::size_t first) {
    QStringList listed;
    for (std::size_t i = first; i < calls.size(); ++i)
        listed << QString::fromStdString(calls[i]);
    return listed;
}

// The value of " <argument>=" in the first recorded call that begins with `call`.
QString argumentOf(const std::vector<std::string> &calls, const QString &call,
                   const QString &argument) {
    for (const std::string &recorded : calls) {
        const QString text = QString::fromStdString(recorded);
        // The call name must be followed by a space, so "device 0 QueryInterface" matches only
        // that call's record.
        if (!text.startsWith(call + ' '))
            continue;
        const QString key = ' ' + argument + '=';
        const int at = text.indexOf(key);
        if (at < 0)
            return "(no " + argument + ")";
        // Takes the text after the key up to the next space: for call CoCreateInstance and
        // argument outer, a record holding " outer=none " gives "none".
        return text.mid(at + key.size()).section(' ', 0, 0);
    }
    return "(not called)";
}

// Empty when the answers, in any order, are exactly from, from + 1, ... each once.
QByteArray notCountingFrom(std::vector<ULONG> answers, ULONG from) {
    // Sorting lets duplicates and gaps show: {3, 2, 4} from 2 passes, while {2, 2, 3} fails at
    // index 1, where 2 stands and 3 was due.
    std::sort(answers.begin(), answers.end());
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] != from + i)
            return "answer " + QByteArray::number(answers[i]) + " where " +
                   QByteArray::number(qulonglong(from + i)) + " was due";
    return {};
}

QByteArray lineAt(const QByteArray &text, int index) {
    // QList::value gives an empty array for an index past the last line.
    return text.split('\n').value(index);
}

// The grabber as the main window holds it: its owner set, nothing held.
struct GrabberRig {
    RecordingHandler handler;
    DecklinkGrabber grabber;
    // The owner is set to the handler, as the main window does, before any start.
    GrabberRig() { grabber.owner = &handler; }
    // stopCapture runs in the destructor body while both members still exist, so a test that
    // returns early on a failed check still releases every card object before cleanup() counts
    // them.
    ~GrabberRig() { grabber.stopCapture(); }
};

} // namespace

class DecklinkGrabberTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and data row: each must end with all scripted card objects
    // released.
    void cleanup() { QCOMPARE(deckLinkObjectsAlive(), 0); }

    void startsOnStudioCardAndStops() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        // 1920 x 2 x 1080 = 4147200 bytes, room for one 1080-line frame at two bytes a pixel.
        std::vector<std::uint8_t> pixels(1920 * 2 * 1080, 0x80);
        ScriptedFrame frame;
        frame.bytes = pixels.data();
        QVERIFY(!card.deliverFrame(frame)); // nothing streams yet

        // onConsole captures both streams apart, so out and err are each compared byte for byte.
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        QCOMPARE(console.out, kStudioDevices + kStudioModes + kStarting);
        QCOMPARE(console.err, QByteArray());
        QVERIFY(holdsAll(rig.grabber));
        // Mode index 0 asks for 1080i50, code 0x21 on this card, so that code reaches the support
        // check and the enable.
        QVERIFY(card.inputCalls() == startCalls("00000021"));
        // The iterator, the first device, its input and the chosen mode; nothing else.
        QCOMPARE(deckLinkObjectsAlive(), 4);

        QVERIFY(deliverFromCardThread(card, frame));
        QCOMPARE(rig.handler.count(), 1);
        // The handler sees the card's own buffer pointer: the frame's bytes are not copied on the
        // way.
        QCOMPARE(rig.handler.frames()[0].bytes, static_cast<const void *>(pixels.data()));

        const ConsoleText stopping = onConsole([&] { rig.grabber.stopCapture(); });
        // Stopping prints nothing on either stream.
        QCOMPARE(stopping.out + stopping.err, QByteArray());
        QVERIFY(holdsNone(rig.grabber));
        // The full call log is the start sequence followed by the three stop calls, nothing
        // between.
        QVERIFY(card.inputCalls() ==
                joined(startCalls("00000021"), {std::begin(kStopCalls), std::end(kStopCalls)}));
        QVERIFY(!card.deliverFrame(frame)); // streams stopped
        QCOMPARE(rig.handler.count(), 1);
    }

    // Standard error is unbuffered: a line written in pieces could be split by another thread's
    // line. Without a card installed the machine has no driver.
    void failureLineIsOneWrite() {
        GrabberRig rig;
        const auto writes = writesTo(STDERR_FILENO, [&] { rig.grabber.startCapture(0); });
        // The whole complaint must come as a single write.
        QCOMPARE(writes, QList<QByteArray>{"No DeckLink driver found.\n"});
    }

    void startConsole_data() {
        QTest::addColumn<StandInCardSet>("cards");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<bool>("capturing");

        StandInCardSet noDriver;
        noDriver.driverInstalled = false;
        noDriver.creationAnswer = static_cast<HRESULT>(0x80040154u);
        QTest::newRow("no driver")
            << noDriver << 0 << QByteArray() << QByteArray("No DeckLink driver found.\n") << false;

        // Success with nothing handed out: the grabber must judge by what it received, not by the
        // answer alone.
        StandInCardSet emptySuccess;
        emptySuccess.driverInstalled = false;
        emptySuccess.creationAnswer = S_OK;
        QTest::newRow("creation answers success but hands out nothing")
            << emptySuccess << 0 << QByteArray() << QByteArray("No DeckLink driver found.\n")
            << false;

        // A failure answer with an iterator handed out: the grabber goes on with the iterator and
        // captures.
        StandInCardSet iteratorWithFailure = cardSet({studioCard()});
        iteratorWithFailure.creationAnswer = E_FAIL;
        QTest::newRow("creation answers failure but hands out an iterator")
            << iteratorWithFailure << 0 << kStudioDevices + kStudioModes + kStarting << QByteArray()
            << true;

        // No cards: the header prints with no device lines, then the index-0 complaint.
        QTest::newRow("driver without a card")
            << cardSet({}) << 0 << QByteArray("DeckLink devices:\n")
            << QByteArray("DeckLink device with index 0 not found.\n") << false;

        // Without an input the device line prints but no modes are listed.
        StandInDevice noInput = studioCard();
        noInput.hasInput = false;
        QTest::newRow("device without input")
            << cardSet({noInput}) << 0 << kStudioDevices
            << QByteArray("DeckLink device has no input.\n") << false;

        // Listing the modes fails after the device listing, so no modes header prints.
        StandInDevice noModeIterator = studioCard();
        noModeIterator.displayModeIteratorAnswer = E_FAIL;
        QTest::newRow("display modes cannot be listed")
            << cardSet({noModeIterator}) << 0 << kStudioDevices
            << QByteArray("Querying display modes for DeckLink device failed.\n") << false;

        StandInDevice without1080p24 = studioCard();
        // With 1080p24 removed, index 4 asks for a name the card lacks; the listing stops after
        // 1080p30.
        without1080p24.modes.pop_back();
        QTest::newRow("rate 24 on a card without 1080p24")
            << cardSet({without1080p24}) << 4
            << kStudioDevices + kModesHeader + kNtscLine + kStudioHdLines
            << QByteArray("Display mode 1080p24 not found.\n") << false;

        // Indices beyond 4 and below 0 ask for an empty name, so the complaint holds two spaces
        // where a name would stand.
        QTest::newRow("mode index above the table")
            << cardSet({studioCard()}) << 5 << kStudioDevices + kStudioModes
            << QByteArray("Display mode  not found.\n") << false;
        QTest::newRow("negative mode index")
            << cardSet({studioCard()}) << -1 << kStudioDevices + kStudioModes
            << QByteArray("Display mode  not found.\n") << false;

        StandInDevice namelessMode = studioCard();
        namelessMode.modes = {displayMode(u"", 0x21, 1920, 1080, 1000, 25000),
                              displayMode(u"1080p25", 0x22, 1920, 1080, 1000, 25000)};
        // Resetting the optional name makes it unreadable: the mode prints no line and is never
        // chosen, though its code is 0x21.
        namelessMode.modes[0].name.reset();
        QTest::newRow("mode whose name cannot be read is never chosen")
            << cardSet({namelessMode}) << 0
            << kStudioDevices + kModesHeader + "            1080p25: 1920 x 1080 @ 25 Hz\n"
            << QByteArray("Display mode 1080i50 not found.\n") << false;

        // A failing check comes after the full mode listing, before enabling.
        StandInDevice supportCheckFails = studioCard();
        supportCheckFails.supportCheckAnswer = E_FAIL;
        QTest::newRow("support check fails")
            << cardSet({supportCheckFails}) << 0 << kStudioDevices + kStudioModes
            << QByteArray("Checking support for video mode failed.\n") << false;

        StandInDevice enableFails = studioCard();
        enableFails.enableAnswer = E_FAIL;
        QTest::newRow("enabling the input fails")
            << cardSet({enableFails}) << 0
            << kStudioDevices + kStudioModes + "Enabling video input.\n"
            << QByteArray("Enabling video input failed.\n") << false;

        // Starting the streams fails after both start lines have printed.
        StandInDevice startFails = studioCard();
        startFails.startStreamsAnswer = E_FAIL;
        QTest::newRow("starting the streams fails")
            << cardSet({startFails}) << 0 << kStudioDevices + kStudioModes + kStarting
            << QByteArray("Starting video streaming failed.\n") << false;
    }

    void startConsole() {
        QFETCH(StandInCardSet, cards);
        QFETCH(int, modeIndex);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(bool, capturing);

        ScriptedDeckLink card(cards);
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(modeIndex); });
        QCOMPARE(console.out, out);
        QCOMPARE(console.err, err);
        // A frame reaches the handler only in rows whose start got the streams running.
        QCOMPARE(deliverFromCardThread(card, ScriptedFrame()), capturing);
        QCOMPARE(rig.handler.count(), capturing ? 1 : 0);
        if (capturing) {
            QVERIFY(holdsAll(rig.grabber));
            return; // cleanup() finds everything released after the rig stops capture
        }
        // Every failed start leaves nothing held and no card object alive.
        QVERIFY(holdsNone(rig.grabber));
        QCOMPARE(deckLinkObjectsAlive(), 0);
        const auto calls = card.inputCalls();
        const bool callbackGiven =
            std::find(calls.begin(), calls.end(), "SetCallback AddRef=1") != calls.end();
        if (callbackGiven) // the input's release deleted the callback
            QCOMPARE(calls.back(), std::string("input released, callback Release=0"));
    }

    // The second card has no input but is only listed; index 0 is the one opened.
    void twoCards() {
        StandInDevice second;
        second.modelName = u"Card B";
        second.hasInput = false;
        StandInDevice first = studioCard();
        first.modelName = u"Card A";
        ScriptedDeckLink card(cardSet({first, second}));
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        // The second card's line appears without "(selected)".
        QCOMPARE(console.out, "DeckLink devices:\n"
                              "   0 Card A (selected)\n"
                              "   1 Card B\n" +
                                  kStudioModes + kStarting);
        QCOMPARE(console.err, QByteArray());
        QVERIFY(holdsAll(rig.grabber));
        QCOMPARE(deckLinkObjectsAlive(), 4); // card 1 was released at once
    }

    void unreadableFirstName() {
        StandInDevice first = studioCard();
        // The first card's name cannot be read: its listing line is left out, yet it stays index
        // 0, and the second keeps index 1.
        first.modelName.reset();
        StandInDevice second;
        second.modelName = u"Card B";
        second.hasInput = false;
        ScriptedDeckLink card(cardSet({first, second}));
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        QCOMPARE(console.out, "DeckLink devices:\n"
                              "   1 Card B\n" +
                                  kStudioModes + kStarting);
        QCOMPARE(console.err, QByteArray());
        QVERIFY(holdsAll(rig.grabber)); // the nameless first card is the one in use
        // A frame delivered to the unnamed card's input reaches the grabber, so capture runs on
        // it.
        QVERIFY(deliverFromCardThread(card, ScriptedFrame()));
    }

    void cardNames_data() {
        QTest::addColumn<std::u16string>("name");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << std::u16string(u"Card") << QByteArray("   0 Card (selected)");
        // UTF-16 is written as UTF-8: U+00E9 becomes C3 A9.
        QTest::newRow("accented") << std::u16string(u"Carte vid\u00e9o")
                                  << QByteArray("   0 Carte vid\xC3\xA9o (selected)");
        QTest::newRow("pair outside the basic plane")
            << std::u16string(u"Cam \xD83C\xDFA5")
            << QByteArray("   0 Cam \xF0\x9F\x8E\xA5 (selected)");
        QTest::newRow("unpaired high surrogate at the end")
            << std::u16string(u"Card\xD800") << QByteArray("   0 Card\xEF\xBF\xBD (selected)");
        QTest::newRow("unpaired low surrogate inside")
            << std::u16string(u"Ca\xDC00rd") << QByteArray("   0 Ca\xEF\xBF\xBDrd (selected)");
        QTest::newRow("pair in the wrong order")
            << std::u16string(u"\xDC00\xD800")
            << QByteArray("   0 \xEF\xBF\xBD\xEF\xBF\xBD (selected)");
        // An empty name still gets its line, with two spaces before "(selected)".
        QTest::newRow("empty") << std::u16string() << QByteArray("   0  (selected)");
    }

    void cardNames() {
        QFETCH(std::u16string, name);
        QFETCH(QByteArray, line);
        StandInDevice device = studioCard();
        // Only the card's name is replaced; everything else stays as on the Studio Card.
        device.modelName = name;
        ScriptedDeckLink card(cardSet({device}));
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        // Index 0 of the output is the header, index 1 the card's line.
        QCOMPARE(lineAt(console.out, 1), line);
        QVERIFY(holdsAll(rig.grabber));
    }

    void modeLine_data() {
        QTest::addColumn<std::u16string>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("frameDuration");
        QTest::addColumn<qint64>("timeScale");
        QTest::addColumn<QByteArray>("line");

        const std::u16string hd = u"1080i50";
        // Names are right-aligned in 19 columns, here 12 spaces and 7 characters; sizes in 4.
        QTest::newRow("1080i50 at 25 Hz") << hd << 1920 << 1080 << qint64(1000) << qint64(25000)
                                          << QByteArray("            1080i50: 1920 x 1080 @ 25 Hz");
        QTest::newRow("29.97") << std::u16string(u"1080i60") << 1920 << 1080 << qint64(1001)
                               << qint64(30000)
                               << QByteArray("            1080i60: 1920 x 1080 @ 29.97 Hz");
        QTest::newRow("23.976") << std::u16string(u"1080p2398") << 1920 << 1080 << qint64(1001)
                                << qint64(24000)
                                << QByteArray("          1080p2398: 1920 x 1080 @ 23.976 Hz");
        // Rates print with six significant digits: 100000 / 3 = 33333.33... gives 33333.3, and
        // 10000000 / 1 switches to 1e+07.
        QTest::newRow("six significant digits")
            << std::u16string(u"fast") << 640 << 480 << qint64(3) << qint64(100000)
            << QByteArray("               fast:  640 x  480 @ 33333.3 Hz");
        QTest::newRow("exponent beyond six digits")
            << std::u16string(u"faster") << 64 << 48 << qint64(1) << qint64(10000000)
            << QByteArray("             faster:   64 x   48 @ 1e+07 Hz");
        QTest::newRow("sizes of fewer than four digits")
            << std::u16string(u"PAL") << 720 << 576 << qint64(1000) << qint64(25000)
            << QByteArray("                PAL:  720 x  576 @ 25 Hz");
        // A five-digit width widens the field instead of being cut.
        QTest::newRow("sizes of five digits")
            << std::u16string(u"8K") << 10240 << 4320 << qint64(1000) << qint64(25000)
            << QByteArray("                 8K: 10240 x 4320 @ 25 Hz");
        // Exactly 16 characters still get three spaces of padding, and a longer name pushes the
        // colon right.
        QTest::newRow("name of exactly sixteen characters")
            << std::u16string(u"sixteen chars!!!") << 1920 << 1080 << qint64(1000) << qint64(25000)
            << QByteArray("   sixteen chars!!!: 1920 x 1080 @ 25 Hz");
        QTest::newRow("name longer than the field is not cut")
            << std::u16string(u"a name of twenty-two c") << 1920 << 1080 << qint64(1000)
            << qint64(25000) << QByteArray("   a name of twenty-two c: 1920 x 1080 @ 25 Hz");
        // Padding counts characters, not bytes: the five-character name gets 14 spaces though its
        // UTF-8 takes six bytes.
        QTest::newRow("accented name padded by characters")
            << std::u16string(u"B\u00fchne") << 1920 << 1080 << qint64(1000) << qint64(25000)
            << QByteArray("              B\xC3\xBChne: 1920 x 1080 @ 25 Hz");
        QTest::newRow("unpaired surrogate in the name")
            << std::u16string(u"HD\xD800") << 1920 << 1080 << qint64(1000) << qint64(25000)
            << QByteArray("                HD\xEF\xBF\xBD: 1920 x 1080 @ 25 Hz");
        // An empty name becomes 19 spaces.
        QTest::newRow("empty name")
            << std::u16string() << 1920 << 1080 << qint64(1000) << qint64(25000)
            << QByteArray("                   : 1920 x 1080 @ 25 Hz");
        // Rates are divided as floating point: 25000 / 0 prints inf, 0 / 0 nan, and 25000 / -1000
        // gives -25.
        QTest::newRow("frame duration 0")
            << hd << 1920 << 1080 << qint64(0) << qint64(25000)
            << QByteArray("            1080i50: 1920 x 1080 @ inf Hz");
        QTest::newRow("frame duration and time scale 0")
            << hd << 1920 << 1080 << qint64(0) << qint64(0)
            << QByteArray("            1080i50: 1920 x 1080 @ nan Hz");
        QTest::newRow("negative frame duration")
            << hd << 1920 << 1080 << qint64(-1000) << qint64(25000)
            << QByteArray("            1080i50: 1920 x 1080 @ -25 Hz");
    }

    void modeLine() {
        QFETCH(std::u16string, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qint64, frameDuration);
        QFETCH(qint64, timeScale);
        QFETCH(QByteArray, line);
        StandInDevice device = studioCard();
        // The card offers a single mode, with code 0x21 whatever its name.
        device.modes = {displayMode(name, 0x21, width, height, frameDuration, timeScale)};
        ScriptedDeckLink card(cardSet({device}));
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        // The output's third line is the modes header and the fourth the only mode.
        QCOMPARE(lineAt(console.out, 2), kModesHeader.chopped(1));
        QCOMPARE(lineAt(console.out, 3), line);
        // A mode of the wanted name is used whatever its rate says.
        QCOMPARE(holdsAll(rig.grabber), name == hdName());
    }

    void firstMatchingModeWins() {
        StandInDevice device = studioCard();
        // Only an exact, case-sensitive name match counts: the upper-case, space-padded, shorter
        // and longer names are passed over, and of the two exact matches the first, 0x35, is used.
        device.modes = {
            displayMode(u"1080I50", 0x31, 1920, 1080, 1000, 25000),
            displayMode(u"1080i50 ", 0x32, 1920, 1080, 1000, 25000),
            displayMode(u"1080i5", 0x33, 1920, 1080, 1000, 25000),
            displayMode(u"1080i500", 0x34, 1920, 1080, 1000, 25000),
            displayMode(u"1080i50", 0x35, 1920, 1080, 1000, 25000),
            displayMode(u"1080i50", 0x36, 1920, 1080, 1000, 25000),
        };
        ScriptedDeckLink card(cardSet({device}));
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        // Only the two exact names print this text; "1080i500" puts a 0 before the colon.
        QCOMPARE(console.out.count("1080i50: 1920 x 1080 @ 25 Hz\n"), 2);
        QCOMPARE(console.err, QByteArray());
        QVERIFY(card.inputCalls() == startCalls("00000035"));
        QCOMPARE(deckLinkObjectsAlive(), 4); // the later duplicate was released
    }

    void supportValues_data() {
        // Only 1 lets capture go on; 2 and every other value are refused with the same complaint.
        QTest::addColumn<uint>("support");
        QTest::addColumn<bool>("capturing");
        QTest::newRow("not supported") << 0u << false;
        QTest::newRow("supported without conversion") << 1u << true;
        QTest::newRow("supported with conversion") << 2u << false;
        QTest::newRow("a value the card does not define") << 3u << false;
        QTest::newRow("highest bit") << 0x80000000u << false;
    }

    void supportValues() {
        QFETCH(uint, support);
        QFETCH(bool, capturing);
        StandInDevice device = studioCard();
        device.modes[1].support = support; // 1080i50
        ScriptedDeckLink card(cardSet({device}));
        GrabberRig rig;
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(0); });
        QCOMPARE(console.err, capturing ? QByteArray()
                                        : QByteArray("Video mode not supported (without "
                                                     "conversion).\n"));
        // A refused mode still lists every mode but prints no start lines.
        QCOMPARE(console.out, kStudioDevices + kStudioModes + (capturing ? kStarting : ""));
        QCOMPARE(holdsAll(rig.grabber), capturing);
        // The support check is made with the same arguments whatever the card answers.
        QCOMPARE(card.inputCalls()[1], startCalls("00000021")[1]);
    }

    void stopReleasesInOrder() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        QVERIFY(holdsAll(rig.grabber));
        const std::size_t started = card.calls().size();
        // Stop releases the input first, then the mode, the device and the iterator.
        rig.grabber.stopCapture();
        // The callback goes with the input, never unset before.
        QCOMPARE(
            callsFrom(card.calls(), started),
            QStringList({"StopStreams", "DisableVideoInput", "input released, callback Release=0",
                         "display mode 00000021 released", "device 0 released",
                         "device iterator released"}));
    }

    // The values a driver built elsewhere knows the card by, written out here rather than taken
    // from the interface header, so a wrong digit there cannot agree with itself.
    void identifiersAndClassContext_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("value");
        QTest::newRow("class ID of the device iterator")
            << "CoCreateInstance"
            << "class"
            << "{1F2E109A-8F4F-49E4-9203-135595CB6FA5}";
        QTest::newRow("no outer object") << "CoCreateInstance"
                                         << "outer"
                                         << "none";
        QTest::newRow("all class contexts") << "CoCreateInstance"
                                            << "context"
                                            << "23";
        QTest::newRow("interface ID of the device iterator")
            << "CoCreateInstance"
            << "interface"
            << "{50FB36CD-3063-4B73-BDBB-958087F2D8BA}";
        QTest::newRow("interface ID of the video input")
            << "device 0 QueryInterface"
            << "iid"
            << "{AF22762B-DFAC-4846-AA79-FA8883560995}";
    }

    void identifiersAndClassContext() {
        QFETCH(QString, call);
        QFETCH(QString, argument);
        QFETCH(QString, value);
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        // The identifiers are read back from the calls the scripted card recorded during start.
        QVERIFY(holdsAll(rig.grabber));
        QCOMPARE(argumentOf(card.calls(), call, argument), value);
    }

    // References are taken and dropped on the GUI thread and on the card's threads at once. Each
    // answer is the count that one atomic step left, so no two answers are alike, and the count
    // ends at the input's own reference, which deletes the callback when the input goes.
    void callbackCountsReferencesFromTwoThreads() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        QVERIFY(holdsAll(rig.grabber));

        // Each thread takes and drops this many references, 200000 in all for each direction.
        constexpr int kEach = 100000;
        std::atomic<int> arrived{0};
        // A spin barrier: phase 1 waits for two arrivals and phase 2 for four, so neither thread
        // begins releasing until both have finished adding.
        const auto meet = [&arrived](int phase) { // both threads start each phase together
            ++arrived;
            while (arrived.load() < 2 * phase)
                std::this_thread::yield();
        };
        std::vector<ULONG> added[2];
        std::vector<ULONG> released[2];
        bool used[2] = {false, false};
        const auto work = [&](int thread) {
            added[thread].reserve(kEach);
            released[thread].reserve(kEach);
            // Both threads work on the same callback, the one the input holds.
            used[thread] = card.useHeldCallback([&](IDeckLinkInputCallback *callback) {
                meet(1);
                for (int i = 0; i < kEach; ++i)
                    added[thread].push_back(callback->AddRef());
                meet(2);
                for (int i = 0; i < kEach; ++i)
                    released[thread].push_back(callback->Release());
            });
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
        // Both threads must have reached the held callback for the counts to mean anything.
        QVERIFY(used[0] && used[1]);

        // Both threads' answers are pooled, since only the set of answers is fixed, not their
        // order.
        added[0].insert(added[0].end(), added[1].begin(), added[1].end());
        released[0].insert(released[0].end(), released[1].begin(), released[1].end());
        // The input's own reference makes the count 1 beforehand, so the 200000 adds must answer 2
        // to 200001, each once.
        const QByteArray addProblem = notCountingFrom(added[0], 2);
        QVERIFY2(addProblem.isEmpty(), addProblem.constData());
        // All adds finish before any release, so the releases must answer 200000 down to 1, ending
        // at the input's reference.
        const QByteArray releaseProblem = notCountingFrom(released[0], 1);
        QVERIFY2(releaseProblem.isEmpty(), releaseProblem.constData());
        rig.grabber.stopCapture();
        // Stopping drops that last reference with the input.
        QCOMPARE(card.inputCalls().back(), std::string("input released, callback Release=0"));
    }

    void stopWhenIdleAndTwice() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        // Stopping before any start prints nothing and touches no input.
        ConsoleText console = onConsole([&] { rig.grabber.stopCapture(); });
        QCOMPARE(console.out + console.err, QByteArray());
        QVERIFY(card.inputCalls().empty());

        onConsole([&] { rig.grabber.startCapture(0); });
        console = onConsole([&] {
            rig.grabber.stopCapture();
            // The second stop adds no calls and no output.
            rig.grabber.stopCapture();
        });
        QCOMPARE(console.out + console.err, QByteArray());
        QVERIFY(holdsNone(rig.grabber));
        // Only one stop sequence is logged for the two stop calls.
        QVERIFY(card.inputCalls() ==
                joined(startCalls("00000021"), {std::begin(kStopCalls), std::end(kStopCalls)}));
    }

    void restartTearsDownFirst() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        // A start while capturing first runs the full stop sequence, then starts on index 1, the
        // 1080p25 mode, code 0x22.
        const ConsoleText console = onConsole([&] { rig.grabber.startCapture(1); });
        QCOMPARE(console.out, kStudioDevices + kStudioModes + kStarting);
        QVERIFY(card.inputCalls() == joined(joined(startCalls("00000021"),
                                                   {std::begin(kStopCalls), std::end(kStopCalls)}),
                                            startCalls("00000022")));
        // Still four objects: the first start's references were all released.
        QCOMPARE(deckLinkObjectsAlive(), 4);
    }

    void frameFlags_data() {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<bool>("handled");
        QTest::newRow("no flags") << 0u << true;
        QTest::newRow("every bit but 31") << 0x7FFFFFFFu << true;
        // Frames with bit 31 set, named no input signal, are dropped before the handler.
        QTest::newRow("bit 31: no input signal") << 0x80000000u << false;
        QTest::newRow("every bit") << 0xFFFFFFFFu << false;
    }

    void frameFlags() {
        QFETCH(uint, flags);
        QFETCH(bool, handled);
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        std::vector<std::uint8_t> pixels(1920 * 2 * 1080, 0x10);
        ScriptedFrame frame;
        frame.flags = flags;
        frame.bytes = pixels.data();
        // Delivery succeeds either way; the flags decide whether the handler is called.
        QVERIFY(deliverFromCardThread(card, frame));
        QCOMPARE(rig.handler.count(), handled ? 1 : 0);
        if (handled) {
            const ReceivedFrame seen = rig.handler.frames()[0];
            QCOMPARE(seen.flags, flags);
            QCOMPARE(seen.bytes, static_cast<const void *>(pixels.data())); // no copy
        }
    }

    void notificationsWithoutPicture() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        // Starting from E_FAIL means the S_OK checked below must come from the callback.
        HRESULT formatAnswer = E_FAIL;
        bool withoutFrame = false;
        bool noBytes = false;
        bool noBytesFailing = false;
        std::thread cardThread([&] {
            card.notifyFormatChanged(&formatAnswer);
            withoutFrame = card.deliverNotificationWithoutFrame();
            // A frame without bytes, with GetBytes answering success.
            noBytes = card.deliverFrame(ScriptedFrame());
            ScriptedFrame failing;
            failing.bytesAnswer = E_FAIL;
            noBytesFailing = card.deliverFrame(failing);
        });
        cardThread.join();
        QCOMPARE(formatAnswer, S_OK);
        QVERIFY(withoutFrame && noBytes && noBytesFailing);
        // A notification without a frame never reaches the handler; frames without bytes do,
        // and the handler finds no bytes.
        const auto frames = rig.handler.frames();
        QCOMPARE(int(frames.size()), 2);
        QVERIFY(!frames[0].bytes);
        QCOMPARE(frames[0].bytesAnswer, S_OK);
        QVERIFY(!frames[1].bytes);
        QCOMPARE(frames[1].bytesAnswer, E_FAIL);
    }

    void callbackInterfaceQuery_data() {
        QTest::addColumn<GUID>("iid");
        QTest::newRow("IUnknown") << IID_IUnknown;
        QTest::newRow("video input") << IID_IDeckLinkInput;
        QTest::newRow("device iterator") << IID_IDeckLinkIterator;
        QTest::newRow("unknown interface")
            << GUID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    }

    void callbackInterfaceQuery() {
        QFETCH(GUID, iid);
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        HRESULT answer = S_OK;
        // object starts non-null so the check below proves the callback cleared it, as
        // QueryInterface must on failure; every row, IUnknown included, expects E_NOINTERFACE.
        int sentinel = 0;
        void *object = &sentinel;
        QVERIFY(card.queryCallback(iid, &answer, &object));
        QCOMPARE(answer, E_NOINTERFACE);
        QVERIFY(object == nullptr);
    }

    // The window relies on it: once stopCapture returns, no frame is inside the handler and none
    // will come.
    void stopWaitsForRunningFrame() {
        ScriptedDeckLink card(cardSet({studioCard()}));
        GrabberRig rig;
        onConsole([&] { rig.grabber.startCapture(0); });
        // From here a frame that enters the handler waits there until letGo.
        rig.handler.holdFrames();
        bool delivered = false;
        std::thread cardThread([&] { delivered = card.deliverFrame(ScriptedFrame()); });
        // Now a frame sits inside the handler, on the card thread.
        QVERIFY(rig.handler.waitUntilFrameHeld());

        // Stop runs on its own thread because it must block while the frame is held.
        std::thread stopper([&] {
            rig.grabber.stopCapture();
            rig.handler.note("stop returned");
        });
        // StopStreams in the log shows stop has begun while the frame is still held.
        const auto stopping = [&] {
            const auto calls = card.inputCalls();
            return std::find(calls.begin(), calls.end(), "StopStreams") != calls.end();
        };
        QTRY_VERIFY_WITH_TIMEOUT(stopping(), 30000);
        // Released only after stop has begun, so stop must wait for the frame inside.
        rig.handler.letGo();
        stopper.join();
        cardThread.join();

        QVERIFY(delivered);
        // The frame finished before stopCapture returned.
        QVERIFY(rig.handler.notes() ==
                std::vector<std::string>({"frame handled", "stop returned"}));
        // After stop no frame gets through, and the count stays at the one held.
        QVERIFY(!card.deliverFrame(ScriptedFrame()));
        QCOMPARE(rig.handler.count(), 1);
    }

private:
    // The name that mode index 0 asks for.
    static std::u16string hdName() { return u"1080i50"; }
};

QTEST_GUILESS_MAIN(DecklinkGrabberTest)
#include "DecklinkGrabberTest.moc"
