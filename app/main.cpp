#include "MainWindow.h"

#include <QApplication>
#include <csignal>

int main(int argc, char *argv[]) {
    // Under a file-size limit the kernel would end the process in the middle of a write, with no
    // console line and the temporary file left behind. Ignored, such a write fails and the writer
    // reports it like any other failed export.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    // The sockets here need no start-up call before the worker opens its receiver.

    QApplication application(argc, argv);
    MainWindow window;
    window.setWindowTitle(QStringLiteral("Skelvor2FBX by Quarnell Ltd."));
    window.show();
    return application.exec();
}
