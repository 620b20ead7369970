// The window's live display: the two info texts for every sample, whatever the locale, and the
// three time-code labels through takes started and stopped by clicks.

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

QTEST_MAIN(LiveDisplayTest)
#include "LiveDisplayTest.moc"
