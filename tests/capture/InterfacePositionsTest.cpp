// Every operation the grabber calls on the card, and every notification the card calls on the
// grabber's callback, sits at its fixed position in its interface's table of operations: a driver
// built elsewhere calls by position, not by name.

#include "DeckLinkApi.h"

#include <QtTest>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// The table position that a call through `operation` uses, or -1 when it is not virtual.
//
// GCC and Clang lay out pointers to member functions as the Itanium C++ ABI says: for a virtual
// operation the first word holds its byte offset in the table plus one (on ARM the offset itself,
// with the mark in the lowest bit of the second word). Reading that needs neither an object nor a
// call through a hand-made function pointer, so the answer is the same in every build,
// sanitizers included, and it is exactly the position the compiled grabber calls.
template <typename Operation> int tablePosition(Operation operation) {
    static_assert(std::is_member_function_pointer_v<Operation>);
    struct Representation {
        std::uintptr_t word;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Operation) == sizeof(Representation),
                  "pointers to member functions are not laid out as this test expects");
    Representation bits;
    std::memcpy(&bits, &operation, sizeof bits);
#if defined(__arm__) || defined(__aarch64__)
    if ((bits.adjustment & 1) == 0)
        return -1;
    return int(bits.word / sizeof(void *));
#else
    if ((bits.word & 1) == 0)
        return -1;
    return int((bits.word - 1) / sizeof(void *));
#endif
}

// A virtual destructor anywhere in the set would take positions of its own among the operations.
static_assert(!std::has_virtual_destructor_v<IUnknown>);
static_assert(!std::has_virtual_destructor_v<IDeckLinkIterator>);
static_assert(!std::has_virtual_destructor_v<IDeckLink>);
static_assert(!std::has_virtual_destructor_v<IDeckLinkInput>);
static_assert(!std::has_virtual_destructor_v<IDeckLinkDisplayModeIterator>);
static_assert(!std::has_virtual_destructor_v<IDeckLinkDisplayMode>);
static_assert(!std::has_virtual_destructor_v<IDeckLinkVideoInputFrame>);
static_assert(!std::has_virtual_destructor_v<IDeckLinkInputCallback>);

} // namespace

class InterfacePositionsTest : public QObject {
    Q_OBJECT

private slots:
    void operationsSitAtTheirPositions_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");

        QTest::newRow("any object: interface query")
            << tablePosition(&IUnknown::QueryInterface) << 0;
        QTest::newRow("any object: add reference") << tablePosition(&IUnknown::AddRef) << 1;
        QTest::newRow("any object: release") << tablePosition(&IUnknown::Release) << 2;
        QTest::newRow("device iterator: next device")
            << tablePosition(&IDeckLinkIterator::Next) << 3;
        QTest::newRow("device: model name") << tablePosition(&IDeckLink::GetModelName) << 3;
        QTest::newRow("video input: support check")
            << tablePosition(&IDeckLinkInput::DoesSupportVideoMode) << 3;
        QTest::newRow("video input: display-mode iterator")
            << tablePosition(&IDeckLinkInput::GetDisplayModeIterator) << 4;
        QTest::newRow("video input: enable video input")
            << tablePosition(&IDeckLinkInput::EnableVideoInput) << 6;
        QTest::newRow("video input: disable video input")
            << tablePosition(&IDeckLinkInput::DisableVideoInput) << 7;
        QTest::newRow("video input: start streams")
            << tablePosition(&IDeckLinkInput::StartStreams) << 13;
        QTest::newRow("video input: stop streams")
            << tablePosition(&IDeckLinkInput::StopStreams) << 14;
        QTest::newRow("video input: set callback")
            << tablePosition(&IDeckLinkInput::SetCallback) << 17;
        QTest::newRow("display-mode iterator: next mode")
            << tablePosition(&IDeckLinkDisplayModeIterator::Next) << 3;
        QTest::newRow("display mode: name") << tablePosition(&IDeckLinkDisplayMode::GetName) << 3;
        QTest::newRow("display mode: display-mode code")
            << tablePosition(&IDeckLinkDisplayMode::GetDisplayMode) << 4;
        QTest::newRow("display mode: width") << tablePosition(&IDeckLinkDisplayMode::GetWidth) << 5;
        QTest::newRow("display mode: height")
            << tablePosition(&IDeckLinkDisplayMode::GetHeight) << 6;
        QTest::newRow("display mode: frame rate")
            << tablePosition(&IDeckLinkDisplayMode::GetFrameRate) << 7;
        QTest::newRow("video frame: flags")
            << tablePosition(&IDeckLinkVideoInputFrame::GetFlags) << 7;
        QTest::newRow("video frame: pixel bytes")
            << tablePosition(&IDeckLinkVideoInputFrame::GetBytes) << 8;
        QTest::newRow("input callback: input format changed")
            << tablePosition(&IDeckLinkInputCallback::VideoInputFormatChanged) << 3;
        QTest::newRow("input callback: frame arrived")
            << tablePosition(&IDeckLinkInputCallback::VideoInputFrameArrived) << 4;
    }

    void operationsSitAtTheirPositions() {
        QFETCH(int, position);
        QFETCH(int, expected);
        QCOMPARE(position, expected);
    }
};

QTEST_GUILESS_MAIN(InterfacePositionsTest)
#include "InterfacePositionsTest.moc"
