#pragma once

#include "CameraTypes.h"
#include "CapturedFrameHandler.h"
#include "DecklinkGrabber.h"
#include "PendingImage.h"
#include "PhidgetInterface.h"
#include "StillFrameWriter.h"

#include <QList>
#include <QMainWindow>
#include <QSizePolicy>
#include <QString>
#include <QVector>
#include <mutex>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QThread;
class ValdWorker;

// The program's one window. It joins the tracking worker, the take control, the still action,
// the capture card and the input board. Every setting lives in a widget here and is read at the
// moment it is used. The members are public: the window's parts in their own source files and
// the tests reach the same widgets and state the operator does.
class MainWindow : public QMainWindow, public CapturedFrameHandler {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    QString filenamePreview() const;
    QString takeFileName() const;
    QString stillFbxFileName() const;
    QString stillImageFileName() const;

    // Called by the grabber's callback on the capture card's thread, for every frame that
    // carries an input signal.
    void handleCapturedFrame(IDeckLinkVideoInputFrame *frame) override;

public slots:
    void processCameraData(CameraData data);
    void processCameraConstants(CameraConstants constants);
    void startStopRecording();
    void saveCameraStill();
    void updateResultingFilenameLabel();
    void updateInfoLabel(CameraData data);
    void onGrabImageCheckBoxChanged();

public:
    QLineEdit *outputFolderEdit = nullptr;
    QLineEdit *takeNameEdit = nullptr;
    QSpinBox *takeIdSpin = nullptr;
    QCheckBox *timecodeInNameCheck = nullptr;
    QComboBox *rateCombo = nullptr;
    QLabel *resultingFilenameLabel = nullptr;
    QCheckBox *exportBinaryCheck = nullptr;
    QSpinBox *portSpin = nullptr;
    QPushButton *recordButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *stillButton = nullptr;
    QLabel *takeBeginTimecodeLabel = nullptr;
    QLabel *takeEndTimecodeLabel = nullptr;
    QLabel *currentTimecodeLabel = nullptr;
    QLabel *infoCaptionLabel = nullptr;
    QLabel *infoValueLabel = nullptr;
    QCheckBox *startAtZeroCheck = nullptr;

    // Shared with the capture card's thread: held for every access, by either thread. A standard
    // mutex, whose locking the thread checker sees (it cannot see inside Qt's library).
    QVector<PendingImage> pendingImages;
    std::mutex pendingImagesMutex;
    bool grabImages = false; // the "Grab Images" box as the last onGrabImageCheckBoxChanged saw it

    QCheckBox *grabImagesCheck = nullptr;
    QGroupBox *imageSettingsGroup = nullptr;
    QLineEdit *imageFolderEdit = nullptr;
    QSpinBox *imageDelaySpin = nullptr;

    bool recording = false;
    bool firstSamplePending = true;
    CameraConstants latestConstants{};
    CameraData latestSample{};
    QList<CameraData> takeSamples;

    // Neither has a parent: the worker deletes itself on its own thread after finished(), which
    // it emits only once this window's destructor has set its stop flag.
    ValdWorker *trackingWorker = nullptr;
    QThread *workerThread = nullptr;

    // Held by value and declared in this order so that, after the destructor's body, the board
    // interface goes before the take's samples and the pending stills.
    PhidgetInterface phidgetInterface;
    DecklinkGrabber grabber{this};

    // The one RGB buffer the frame pass converts into; used under pendingImagesMutex.
    StillFrameWriter stillFrameWriter;

private:
    void buildWindow();
    QWidget *buildImageSettingsGroup();
    QPushButton *makeButton(const char *iconPath, int minimumWidth, QSizePolicy buttonPolicy);
    void fixLiveDisplaySizes();
    // The tracking rate: the current rate item's data, read afresh at every use.
    int trackingRate() const;
    QString stillNameTimecode() const;
};
