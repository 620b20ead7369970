// Building the window fires none of its connections. A connection that fired would show: a port
// change would reopen the receiver on the held start port and print a second failure; a second
// call of the image slot would set the capture up twice and list the cards twice. One window in
// a process of its own, so no other window's worker prints meanwhile.

#include "MainWindow.h"
#include "StreamCapture.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <memory>

class WindowConstructionTest : public QObject {
    Q_OBJECT

private slots:
    void noConnectionFiresWhileBuilding();
};

void WindowConstructionTest::noConnectionFiresWhileBuilding() {
    // Held by this test, or by another program, which serves as well.
    PortHolder startPort(60000);
    if (!QTest::qWaitFor([&] { return startPort.tryHold(); }, 10000))
        qInfo("Port 60000 is held by another program");

    StdoutCapture console;
    auto window = std::make_unique<MainWindow>();
    QCOMPARE(window->resultingFilenameLabel->text(),
             QDir::tempPath() + QStringLiteral("/TCBegin_TCEnd_Take_0.fbx"));
    QVERIFY(window->imageSettingsGroup->isVisibleTo(window.get()));

    // Everything the worker was asked before this port change has run once a sample sent to
    // the new port arrives.
    UdpSender sender;
    QVERIFY(moveToFreePort(*window, sender));
    const QByteArray written = console.finish();
    QVERIFY2(written.count("vkxNetOpen: Operation failed !\n") == 1, written.constData());
    QVERIFY2(written.count("DeckLink devices:\n") == 1, written.constData());
    QVERIFY2(written.count("Starting video streaming.\n") == 1, written.constData());
}

QTEST_MAIN(WindowConstructionTest)
#include "WindowConstructionTest.moc"
