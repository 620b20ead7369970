// Linked beside the program's own main() into a child program for the shutdown tests: an
// operator who, once the window is up, moves the receiver to a free port, waits for samples,
// takes a still that must wait 100 frames for its JPEG, starts a take, waits until samples join
// it, and then closes the window as a user does. The parent test streams the datagrams and
// checks what the program leaves behind.
//
// Lines on standard output: "title <text>" with the shown window's title, "port <n>" whenever the
// receiver moves, "closing" just before the close. Anything that goes wrong ends the process with
// code 3 and a line on standard error.

#include "LinkTestSupport.h"
#include "MainWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void giveUp(const char *why) {
    std::fprintf(stderr, "scripted operator: %s\n", why);
    std::fflush(stderr);
    std::_Exit(3);
}

class ScriptedOperator : public QObject {
public:
    explicit ScriptedOperator(QObject *parent) : QObject(parent) {
        // Polls the window's state between the event loop's other work.
        step.setInterval(5);
        connect(&step, &QTimer::timeout, this, &ScriptedOperator::next);
        step.start();
        deadline.start();
    }

private:
    enum class Stage { FindWindow, AwaitSamples, AwaitTakeSamples };

    void next() {
        if (deadline.elapsed() > 60000)
            giveUp("no progress within 60 s");
        switch (stage) {
        case Stage::FindWindow:
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if ((window = qobject_cast<MainWindow *>(widget)) && window->isVisible())
                    break;
                window = nullptr;
            }
            if (window) {
                std::printf("title %s\n", qUtf8Printable(window->windowTitle()));
                moveReceiver();
                stage = Stage::AwaitSamples;
            }
            return;
        case Stage::AwaitSamples:
            if (window->latestSample.timecodeFrames == 0) {
                // A port that another process took in the meantime never delivers.
                if (portTimer.elapsed() > 3000)
                    moveReceiver();
                return;
            }
            window->imageDelaySpin->setValue(100);
            QTest::mouseClick(window->stillButton, Qt::LeftButton);
            QTest::mouseClick(window->recordButton, Qt::LeftButton);
            if (!window->recording)
                giveUp("the take did not start");
            stage = Stage::AwaitTakeSamples;
            return;
        case Stage::AwaitTakeSamples:
            if (window->takeSamples.size() < 3)
                return;
            {
                std::lock_guard<std::mutex> lock(window->pendingImagesMutex);
                // At least 50 frames (two seconds and more) are still to come before the JPEG.
                if (window->pendingImages.size() != 1 ||
                    window->pendingImages.first().framesToWait < 50)
                    giveUp("the still is no longer waiting");
            }
            step.stop();
            std::printf("closing\n");
            std::fflush(stdout);
            window->close();
            return;
        }
    }

    void moveReceiver() {
        const std::uint16_t port = freePort();
        window->portSpin->setValue(port);
        std::printf("port %u\n", unsigned(port));
        std::fflush(stdout);
        portTimer.start();
    }

    QTimer step;
    QElapsedTimer deadline;
    QElapsedTimer portTimer;
    Stage stage = Stage::FindWindow;
    MainWindow *window = nullptr;
};

void startOperator() {
    new ScriptedOperator(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startOperator)
