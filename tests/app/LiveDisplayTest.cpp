// The window's live display: the two info texts for every sample, whatever the locale, the
// three time-code labels through takes started and stopped by clicks, and a full sample seen
// whole at the window's start size without a relayout for each new sample.

#include "MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>

namespace {

CameraData sampleAt(std::int32_t count) {
    CameraData sample;
    sample.timecodeFrames = count;
    return sample;
}

QStringList lines(const QLabel *label) {
    return label->text().split('\n');
}

// Every value of the sample set to `value`.
CameraData uniformSample(std::int32_t count, double value) {
    CameraData sample;
    sample.timecodeFrames = count;
    sample.x = sample.y = sample.z = value;
    sample.yaw = sample.pitch = sample.roll = value;
    sample.focalLength = sample.focusDistance = value;
    sample.distortionK1 = sample.distortionK2 = value;
    sample.centerShiftX = sample.centerShiftY = value;
    return sample;
}

// The label's place in the window's own coordinates.
QRect placeInWindow(const QWidget *label, const QWidget *window) {
    return QRect(label->mapTo(window, QPoint(0, 0)), label->size());
}

// Counts the relayouts asked of the widgets it watches.
class LayoutRequestCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class LiveDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // A comma locale, for Qt and for the C library, must not reach the numbers shown.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void init() {
        window = std::make_unique<MainWindow>();
        window->outputFolderEdit->setText(dir.path()); // takes stopped here are written here
    }
    void cleanup() { window.reset(); }

    void infoTextsOfASample();
    void numberFormat_data();
    void numberFormat();
    void countWithTopBitSet();
    void timecodeLabelsThroughTakes();
    void takeWithoutSamplesKeepsTakeLabels();
    void constantsChangeNothingOnScreen();
    void fullSampleSeenWholeAtStartSize_data();
    void fullSampleSeenWholeAtStartSize();
    void newSampleCostsNoRelayout();
};

void LiveDisplayTest::infoTextsOfASample() {
    CameraData sample;
    sample.timecodeFrames = 1234;
    sample.x = 1.5;
    sample.y = -2.25;
    sample.z = 3;
    sample.yaw = 10;
    sample.pitch = 20.5;
    sample.roll = -30;
    sample.focalLength = 35;
    sample.focusDistance = 999; // never shown
    sample.distortionK1 = 0.01;
    sample.distortionK2 = -0.002;
    sample.centerShiftX = 0.125;
    sample.centerShiftY = -0.5;
    window->processCameraData(sample);

    QCOMPARE(window->infoCaptionLabel->text(), QStringLiteral("Count\n\n"
                                                              "Position (x, y, z)\n\n\n\n"
                                                              "Rotation (yaw, pitch, roll)\n\n\n\n"
                                                              "Focal Length\n\n"
                                                              "Lens Distortion\n\n\n"
                                                              "Center Shift\n\n\n"));
    QCOMPARE(window->infoValueLabel->text(), QStringLiteral("1234\n\n"
                                                            "1.5\n-2.25\n3\n\n"
                                                            "10\n20.5\n-30\n\n"
                                                            "35\n\n"
                                                            "0.01\n-0.002\n\n"
                                                            "0.125\n-0.5\n\n"));
    QCOMPARE(window->infoCaptionLabel->text().count('\n'), 18);
    QCOMPARE(window->infoValueLabel->text().count('\n'), 18);
}

void LiveDisplayTest::numberFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole number") << 2.0 << "2";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("negative quarter") << -0.25 << "-0.25";
    QTest::newRow("rounded to six digits") << 1.23456789 << "1.23457";
    QTest::newRow("six integer digits") << 123456.0 << "123456";
    QTest::newRow("seven integer digits in exponent form") << 1234567.0 << "1.23457e+06";
    QTest::newRow("smallest fixed form") << 0.0001 << "0.0001";
    QTest::newRow("small in exponent form") << 0.00001234 << "1.234e-05";
    QTest::newRow("negative zero keeps its sign") << -0.0 << "-0";
}

void LiveDisplayTest::numberFormat() {
    QFETCH(double, value);
    QFETCH(QString, text);

    CameraData sample;
    sample.x = value;
    window->processCameraData(sample);
    QCOMPARE(lines(window->infoValueLabel).at(2), text);
}

// The count line reads the stored bits as signed, the labels as unsigned.
void LiveDisplayTest::countWithTopBitSet() {
    window->rateCombo->setCurrentIndex(window->rateCombo->findData(25));
    window->processCameraData(sampleAt(-1));
    QCOMPARE(lines(window->infoValueLabel).at(0), QStringLiteral("-1"));
    QCOMPARE(window->currentTimecodeLabel->text(), QStringLiteral("09:51:31:20"));
}

void LiveDisplayTest::timecodeLabelsThroughTakes() {
    window->processCameraData(sampleAt(100)); // 2 s at 50 Hz, before any take
    QCOMPARE(window->currentTimecodeLabel->text(), QStringLiteral("00:00:02:00"));
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:00:00"));

    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QCOMPARE(window->currentTimecodeLabel->styleSheet(), QStringLiteral("QLabel { color : red; }"));
    QVERIFY(!window->recordButton->isEnabled());
    QVERIFY(window->stopButton->isEnabled());

    window->processCameraData(sampleAt(150));
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:03:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:03:00"));
    window->processCameraData(sampleAt(151));
    window->processCameraData(sampleAt(151)); // repeated codes join the take as they come
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:03:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:03:01"));

    // A rate change shows the following samples at the new rate.
    window->rateCombo->setCurrentIndex(window->rateCombo->findData(25));
    window->processCameraData(sampleAt(152));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:06:02"));
    QCOMPARE(window->takeSamples.size(), 4);

    QTest::mouseClick(window->stopButton, Qt::LeftButton);
    QVERIFY(window->currentTimecodeLabel->styleSheet().isEmpty());
    QVERIFY(window->recordButton->isEnabled());
    QVERIFY(!window->stopButton->isEnabled());

    // Between takes only the current label follows.
    window->processCameraData(sampleAt(250));
    QCOMPARE(window->currentTimecodeLabel->text(), QStringLiteral("00:00:10:00"));
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:03:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:06:02"));
    QCOMPARE(window->takeSamples.size(), 4);

    // The next take's first sample sets both take labels again.
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:03:00"));
    window->processCameraData(sampleAt(275));
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:11:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:11:00"));
    QCOMPARE(window->takeSamples.size(), 1);
}

void LiveDisplayTest::takeWithoutSamplesKeepsTakeLabels() {
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QTest::mouseClick(window->stopButton, Qt::LeftButton);
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(window->takeIdSpin->value(), 1);
}

void LiveDisplayTest::constantsChangeNothingOnScreen() {
    window->processCameraData(sampleAt(7));
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    window->processCameraData(sampleAt(8));
    const QString captions = window->infoCaptionLabel->text();
    const QString values = window->infoValueLabel->text();

    CameraConstants constants;
    constants.imageWidth = 1920;
    constants.imageHeight = 1080;
    constants.sensorWidth = 24.89;
    constants.sensorHeight = 14.0;
    window->processCameraConstants(constants);

    QCOMPARE(window->latestConstants.sensorWidth, 24.89);
    QCOMPARE(window->infoCaptionLabel->text(), captions);
    QCOMPARE(window->infoValueLabel->text(), values);
    QCOMPARE(window->currentTimecodeLabel->text(), QStringLiteral("00:00:00:08"));
    QCOMPARE(window->takeSamples.size(), 1);
}

void LiveDisplayTest::fullSampleSeenWholeAtStartSize_data() {
    QTest::addColumn<CameraData>("sample");
    QTest::addColumn<int>("rate");

    QTest::newRow("longest numbers in exponent form")
        << uniformSample(std::numeric_limits<std::int32_t>::min(), -1.23457e-300) << 60;
    QTest::newRow("longest numbers in fixed form")
        << uniformSample(-1000000000, -0.000123457) << 24;
    QTest::newRow("zero sample") << uniformSample(0, 0.0) << 50;
}

// Shown as the program shows it, at the size its layout gives: every line of both info texts
// and every time code lies within its label, no label reaches past the window's edge, and the
// info labels stay clear of the large time code and the still button.
void LiveDisplayTest::fullSampleSeenWholeAtStartSize() {
    QFETCH(CameraData, sample);
    QFETCH(int, rate);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->rateCombo->setCurrentIndex(window->rateCombo->findData(rate));
    QTest::mouseClick(window->recordButton, Qt::LeftButton); // the take labels show it too
    window->processCameraData(sample);
    QCoreApplication::processEvents();
    QCOMPARE(window->infoValueLabel->text().count('\n'), 18);

    const QList<QLabel *> labels{window->infoCaptionLabel, window->infoValueLabel,
                                 window->currentTimecodeLabel, window->takeBeginTimecodeLabel,
                                 window->takeEndTimecodeLabel};
    for (QLabel *label : labels) {
        const QString text = label->text().left(20).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QSize needed = label->sizeHint();
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                                .arg(text)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(label->width())
                                .arg(label->height())));
        QVERIFY2(window->rect().contains(placeInWindow(label, window.get())), qPrintable(text));
    }
    for (QLabel *info : {window->infoCaptionLabel, window->infoValueLabel}) {
        for (QWidget *above : {static_cast<QWidget *>(window->currentTimecodeLabel),
                               static_cast<QWidget *>(window->stillButton)})
            QVERIFY(
                !placeInWindow(info, window.get()).intersects(placeInWindow(above, window.get())));
    }
    // Side by side, each caption on the line of its group's first value.
    QCOMPARE(window->infoCaptionLabel->y(), window->infoValueLabel->y());
    QCOMPARE(window->infoCaptionLabel->height(), window->infoValueLabel->height());
}

// A new sample changes the texts of the info labels and the time-code labels (all five during
// a take), and none of them asks the window to lay itself out again.
void LiveDisplayTest::newSampleCostsNoRelayout() {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QRect valuesPlace = window->infoValueLabel->geometry();

    LayoutRequestCounter relayouts;
    window->installEventFilter(&relayouts);
    window->centralWidget()->installEventFilter(&relayouts);
    window->processCameraData(uniformSample(7, 0.5)); // the captions appear
    QCoreApplication::processEvents();
    window->processCameraData(uniformSample(123456789, -1.23457e-300));
    QCoreApplication::processEvents();
    window->processCameraData(uniformSample(8, 1.0));
    QCoreApplication::processEvents();
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:00:07"));
    QCOMPARE(relayouts.count, 0);
    QCOMPARE(window->infoValueLabel->geometry(), valuesPlace);
}

QTEST_MAIN(LiveDisplayTest)
#include "LiveDisplayTest.moc"
