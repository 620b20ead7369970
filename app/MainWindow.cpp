#include "MainWindow.h"

#include "ValdWorker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpinBox>
#include <QThread>

namespace {

// Both folder boxes start in the system's temporary folder (TMPDIR moves it), so the first take
// lands somewhere writable; a Windows build keeps the studio machines' usual folder.
QString startFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:/temp/");
#else
    return QDir::tempPath() + QLatin1Char('/');
#endif
}

QFont timecodeFont(int pointSize) {
    return QFont(QStringLiteral("MonoSpace"), pointSize, -1, false);
}

} // namespace

MainWindow::MainWindow() {
    // The board interface (with its wait for the board) and the grabber, owned by this window,
    // are built as members before this body runs.
    qRegisterMetaType<CameraData>("CameraData");
    qRegisterMetaType<CameraConstants>("CameraConstants");

    trackingWorker = new ValdWorker(60000);
    workerThread = new QThread;
    trackingWorker->moveToThread(workerThread);

    connect(workerThread, SIGNAL(started()), trackingWorker, SLOT(init()));
    connect(trackingWorker, SIGNAL(finished()), workerThread, SLOT(quit()));
    connect(trackingWorker, SIGNAL(finished()), trackingWorker, SLOT(deleteLater()));
    connect(workerThread, SIGNAL(finished()), workerThread, SLOT(deleteLater()));
    connect(trackingWorker, SIGNAL(paramsReceived(CameraData)), this,
            SLOT(processCameraData(CameraData)));
    connect(trackingWorker, SIGNAL(constantsReceived(CameraConstants)), this,
            SLOT(processCameraConstants(CameraConstants)));

    buildWindow();

    connect(&phidgetInterface, SIGNAL(triggered()), this, SLOT(saveCameraStill()));
    connect(rateCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onGrabImageCheckBoxChanged()));

    // "Grab Images" starts checked, so this starts the capture; from here on the card's thread
    // may call handleCapturedFrame.
    onGrabImageCheckBoxChanged();

    // Last, so no tracking record is emitted before the window and its connections exist.
    workerThread->start(QThread::InheritPriority);
}

// Every widget gets its start value before any connection with it as sender is made, so none of
// them fires while the window is built.
void MainWindow::buildWindow() {
    auto *outerLayout = new QHBoxLayout;
    auto *grid = new QGridLayout;
    outerLayout->addLayout(grid, 0);

    outputFolderEdit = new QLineEdit(startFolder());
    grid->addWidget(new QLabel(QStringLiteral("Output Folder:")), 0, 0);
    grid->addWidget(outputFolderEdit, 0, 1);
    connect(outputFolderEdit, SIGNAL(textChanged(QString)), this,
            SLOT(updateResultingFilenameLabel()));

    takeNameEdit = new QLineEdit(QStringLiteral("Take"));
    grid->addWidget(new QLabel(QStringLiteral("Take Name:")), 1, 0);
    grid->addWidget(takeNameEdit, 1, 1);
    connect(takeNameEdit, SIGNAL(textChanged(QString)), this, SLOT(updateResultingFilenameLabel()));

    takeIdSpin = new QSpinBox;
    takeIdSpin->setMinimum(0);
    takeIdSpin->setMaximum(100000);
    takeIdSpin->setValue(0);
    grid->addWidget(new QLabel(QStringLiteral("Take ID:")), 2, 0);
    grid->addWidget(takeIdSpin, 2, 1);
    connect(takeIdSpin, SIGNAL(valueChanged(int)), this, SLOT(updateResultingFilenameLabel()));

    // A column span of 0 from column 0 reaches the grid's last column: these span both.
    timecodeInNameCheck = new QCheckBox(QStringLiteral("Write (Local) Time-Code in Filename"));
    timecodeInNameCheck->setChecked(true);
    grid->addWidget(timecodeInNameCheck, 3, 0, 1, 0);
    connect(timecodeInNameCheck, SIGNAL(clicked()), this, SLOT(updateResultingFilenameLabel()));

    resultingFilenameLabel = new QLabel;
    resultingFilenameLabel->setText(filenamePreview());
    grid->addWidget(new QLabel(QStringLiteral("Resulting filename:")), 4, 0);
    grid->addWidget(resultingFilenameLabel, 4, 1);

    grabImagesCheck = new QCheckBox(QStringLiteral("Grab Images"));
    grabImagesCheck->setChecked(true);
    grid->addWidget(grabImagesCheck, 5, 0, 1, 0);
    connect(grabImagesCheck, SIGNAL(clicked()), this, SLOT(onGrabImageCheckBoxChanged()));

    grid->addWidget(buildImageSettingsGroup(), 6, 0, 1, 0);

    rateCombo = new QComboBox;
    rateCombo->addItem(QStringLiteral("24Hz"), 24);
    rateCombo->addItem(QStringLiteral("25Hz"), 25);
    rateCombo->addItem(QStringLiteral("30Hz"), 30);
    rateCombo->addItem(QStringLiteral("50Hz"), 50);
    rateCombo->addItem(QStringLiteral("60Hz"), 60);
    rateCombo->setCurrentIndex(3);
    grid->addWidget(new QLabel(QStringLiteral("Skelvor Frequency:")), 7, 0);
    grid->addWidget(rateCombo, 7, 1);

    // The worker opens its start port by itself; only later changes reach it.
    portSpin = new QSpinBox;
    portSpin->setMinimum(0);
    portSpin->setMaximum(65535);
    portSpin->setValue(60000);
    connect(portSpin, SIGNAL(valueChanged(int)), trackingWorker, SLOT(portChanged(int)));
    grid->addWidget(new QLabel(QStringLiteral("Port number:")), 8, 0);
    grid->addWidget(portSpin, 8, 1);

    exportBinaryCheck = new QCheckBox(QStringLiteral("Export Binary"));
    exportBinaryCheck->setChecked(false);
    grid->addWidget(exportBinaryCheck, 9, 0);
    startAtZeroCheck =
        new QCheckBox(QStringLiteral("Export Animation starting\nfrom TC 00:00:00.00"));
    startAtZeroCheck->setChecked(false);
    grid->addWidget(startAtZeroCheck, 9, 1);

    // One size policy for all buttons; each button gets a copy that keeps its own
    // height-for-width flag.
    QSizePolicy buttonPolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    buttonPolicy.setHorizontalStretch(0);
    buttonPolicy.setVerticalStretch(0);

    recordButton = makeButton(":/gfx/rec_button_red.png", 250, buttonPolicy);
    connect(recordButton, SIGNAL(clicked()), this, SLOT(startStopRecording()));
    recordButton->setIconSize(QSize(48, 48));
    grid->addWidget(recordButton, 10, 0);

    stopButton = makeButton(":/gfx/stop_button_grey.png", 250, buttonPolicy);
    connect(stopButton, SIGNAL(clicked()), this, SLOT(startStopRecording()));
    stopButton->setIconSize(QSize(48, 48));
    grid->addWidget(stopButton, 10, 1);
    stopButton->setDisabled(true);

    takeBeginTimecodeLabel = new QLabel(QStringLiteral("00:00:00:00"));
    takeBeginTimecodeLabel->setFont(timecodeFont(12));
    grid->addWidget(takeBeginTimecodeLabel, 11, 0, Qt::AlignCenter);
    takeEndTimecodeLabel = new QLabel(QStringLiteral("00:00:00:00"));
    takeEndTimecodeLabel->setFont(timecodeFont(12));
    grid->addWidget(takeEndTimecodeLabel, 11, 1, Qt::AlignCenter);

    currentTimecodeLabel = new QLabel(QStringLiteral("00:00:00:00"));
    currentTimecodeLabel->setFont(timecodeFont(30));
    grid->addWidget(currentTimecodeLabel, 12, 0);

    stillButton = makeButton(":/gfx/foto_button_grey.png", 0, buttonPolicy);
    connect(stillButton, SIGNAL(clicked()), this, SLOT(saveCameraStill()));
    stillButton->setIconSize(QSize(48, 48));
    grid->addWidget(stillButton, 12, 1);

    infoCaptionLabel = new QLabel;
    infoCaptionLabel->setMinimumWidth(200);
    infoCaptionLabel->setMinimumHeight(200);
    grid->addWidget(infoCaptionLabel, 13, 0);
    infoValueLabel = new QLabel;
    infoValueLabel->setMinimumWidth(200);
    infoValueLabel->setMinimumHeight(200);
    grid->addWidget(infoValueLabel, 13, 1);

    auto *central = new QWidget;
    central->setLayout(outerLayout);
    setCentralWidget(central);
    fixLiveDisplaySizes();
}

QWidget *MainWindow::buildImageSettingsGroup() {
    imageFolderEdit = new QLineEdit(startFolder());
    imageDelaySpin = new QSpinBox;
    imageDelaySpin->setMaximum(100);

    auto *imageGrid = new QGridLayout;
    imageGrid->addWidget(new QLabel(QStringLiteral("Image Output Folder:")), 0, 0);
    imageGrid->addWidget(imageFolderEdit, 0, 1);
    imageGrid->addWidget(new QLabel(QStringLiteral("Image Delay (frames):")), 1, 0);
    imageGrid->addWidget(imageDelaySpin, 1, 1);

    imageSettingsGroup = new QGroupBox;
    imageSettingsGroup->setLayout(imageGrid);
    return imageSettingsGroup;
}

// An icon-only push button of at least 50 pixels' height.
QPushButton *MainWindow::makeButton(const char *iconPath, int minimumWidth,
                                    QSizePolicy buttonPolicy) {
    auto *button = new QPushButton(QIcon(QString::fromLatin1(iconPath)), QString());
    button->setMinimumHeight(50);
    if (minimumWidth > 0)
        button->setMinimumWidth(minimumWidth);
    buttonPolicy.setHeightForWidth(button->sizePolicy().hasHeightForWidth());
    button->setSizePolicy(buttonPolicy);
    return button;
}

int MainWindow::trackingRate() const {
    return rateCombo->itemData(rateCombo->currentIndex(), Qt::UserRole).toInt();
}

MainWindow::~MainWindow() {
    // No frame handler runs once this returns, so the pending stills can go with the members.
    grabber.stopCapture();

    // The flag is stored directly rather than through the worker's stop slot, so nothing waits
    // and nothing depends on the window's event loop, which has ended by then. The worker's next
    // pass closes the receiver and emits finished(). Samples it emits from now on never reach this
    // window.
    trackingWorker->stopRequested.store(true);

    // What remains happens as the members go, in reverse order of declaration: the board
    // interface, the take's samples (a take being recorded is dropped unwritten), the pending
    // stills (those still waiting for a frame are not saved), then the widgets.
}
