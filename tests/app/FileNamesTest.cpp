// The window's four file-name builders, driven through its widgets: the preview as the operator
// edits the boxes, and the names of takes and stills from the samples as they arrived.

#include "MainWindow.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {

// Builds a sample whose only set field is the time-code count; the names turn counts into codes at
// the rate the combo box selects.
CameraData sampleAt(std::int32_t count) {
    CameraData sample;
    sample.timecodeFrames = count;
    return sample;
}

// Picks the combo entry whose item data equals the rate. A rate with no entry gives index -1,
// which leaves the box with no selection.
void selectRate(MainWindow &window, int rate) {
    window.rateCombo->setCurrentIndex(window.rateCombo->findData(rate));
}

// The time-code box's state as the operator leaves it: changed only by a click.
void setTimecodeInName(MainWindow &window, bool on) {
    // A click is sent only when the state differs, since each click flips the box.
    if (window.timecodeInNameCheck->isChecked() != on)
        clickCheckBox(window.timecodeInNameCheck);
}

} // namespace

// QtTest calls init before each test function and data row and cleanup after it. Each one
// therefore gets a new window, and no edits, takes or rates carry over.
class FileNamesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        window = std::make_unique<MainWindow>();
        window->show();
        // The window must be exposed before mouse and key events are sent to its widgets.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void preview_data();
    void preview();
    void previewFollowsEveryRaise();
    void takeName_data();
    void takeName();
    void stillNames_data();
    void stillNames();
    void takeIdAsTheBoxShowsIt_data();
    void takeIdAsTheBoxShowsIt();
};

// Each row sets the output folder, take name, take ID and time-code box, then expects the label's
// text. With time codes on, the preview carries TCBegin_TCEnd in place of real codes.
void FileNamesTest::preview_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("takeName");
    QTest::addColumn<int>("takeId");
    QTest::addColumn<bool>("timecodeInName");
    QTest::addColumn<QString>("preview");

    QTest::newRow("studio folder") << "C:/temp/"
                                   << "Take" << 0 << true << "C:/temp/TCBegin_TCEnd_Take_0.fbx";
    // A folder without a closing slash still gets one before the name, giving the same path as the
    // row above.
    QTest::newRow("folder without slash")
        << "C:/temp"
        << "Take" << 0 << true << "C:/temp/TCBegin_TCEnd_Take_0.fbx";
    QTest::newRow("time codes off") << "C:/temp/"
                                    << "Take" << 0 << false << "C:/temp/Take_0.fbx";
    // Nothing is dropped when the take name is empty: the underscore before the number stays.
    QTest::newRow("time codes off, no take name") << "C:/temp/"
                                                  << "" << 0 << false << "C:/temp/_0.fbx";
    // An empty folder yields a bare file name, with no slash added.
    QTest::newRow("empty folder") << ""
                                  << "Shot" << 12 << true << "TCBegin_TCEnd_Shot_12.fbx";
    // 100000 is the highest value the spin box takes, as previewFollowsEveryRaise shows.
    QTest::newRow("take number at its top") << "/data/"
                                            << "Take" << 100000 << false << "/data/Take_100000.fbx";
}

void FileNamesTest::preview() {
    QFETCH(QString, folder);
    QFETCH(QString, takeName);
    QFETCH(int, takeId);
    QFETCH(bool, timecodeInName);
    QFETCH(QString, preview);

    window->outputFolderEdit->setText(folder);
    window->takeNameEdit->setText(takeName);
    window->takeIdSpin->setValue(takeId);
    setTimecodeInName(*window, timecodeInName);
    QCOMPARE(window->resultingFilenameLabel->text(), preview);

    // Typing follows at once; a rate change does not touch the preview.
    QTest::keyClicks(window->takeNameEdit, "X");
    // keyClicks types at the cursor, which setText leaves at the end, so X joins the take name.
    // "Take_0" becomes "TakeX_0", and an empty name turns "_0" into "X_0".
    QCOMPARE(window->resultingFilenameLabel->text(),
             QString(preview).replace(takeName + "_", takeName + "X_"));
    selectRate(*window, 24);
    QCOMPARE(window->resultingFilenameLabel->text(),
             QString(preview).replace(takeName + "_", takeName + "X_"));
}

void FileNamesTest::previewFollowsEveryRaise() {
    window->takeIdSpin->setValue(99999);
    // A raise by one from 99999, as the arrow would make it, must reach the label at once with the
    // six-digit number.
    window->takeIdSpin->setValue(window->takeIdSpin->value() + 1);
    QVERIFY(window->resultingFilenameLabel->text().endsWith("_100000.fbx"));
    // The box holds its top: a further raise leaves the number where it is.
    window->takeIdSpin->setValue(window->takeIdSpin->value() + 1);
    // text() is checked rather than value(), since the names are built from the text the box shows
    // (see takeIdAsTheBoxShowsIt).
    QCOMPARE(window->takeIdSpin->text(), QStringLiteral("100000"));
}

// Each row sets the take ID, the rate while recording and the sample counts in arrival order. It
// also sets the rate selected just before the name is read.
void FileNamesTest::takeName_data() {
    QTest::addColumn<int>("takeId");
    QTest::addColumn<bool>("timecodeInName");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("rateAtStop");
    QTest::addColumn<QString>("name");

    // Ten hours of frames at 50 a second: 10 * 3600 * 50 = 1,800,000.
    const int tenHours = 10 * 3600 * 50;
    // At 25, 90 frames are 3 s 15 frames and 737 are 29 s 12 frames. The middle count 400 shows in
    // neither code.
    QTest::newRow("first and last time code at 25")
        << 7 << true << 25 << QList<int>{90, 400, 737} << 25
        << "C:/temp/00.00.03.15_00.00.29.12_Take_7.fbx";
    QTest::newRow("time codes off")
        << 7 << false << 25 << QList<int>{90, 400, 737} << 25 << "C:/temp/Take_7.fbx";
    // A take with no samples has no first or last code, so the codes are left out even with the
    // box on.
    QTest::newRow("empty take has no time codes")
        << 7 << true << 25 << QList<int>{} << 25 << "C:/temp/Take_7.fbx";
    // A single sample is both first and last, so its code appears twice.
    QTest::newRow("one sample carries its code twice")
        << 7 << true << 25 << QList<int>{90} << 25 << "C:/temp/00.00.03.15_00.00.03.15_Take_7.fbx";
    // At 50, 262 frames past ten hours are 5 s 12 frames.
    QTest::newRow("ten hours at 50") << 3 << true << 50 << QList<int>{tenHours, tenHours + 262}
                                     << 50 << "C:/temp/10.00.00.00_10.00.05.12_Take_3.fbx";
    // Counts become codes at the rate selected when the name is read. At 25 the same 1,800,000
    // frames are 72,000 s, twenty hours, and 262 frames are 10 s 12 frames.
    QTest::newRow("rate read at the stop")
        << 3 << true << 50 << QList<int>{tenHours, tenHours + 262} << 25
        << "C:/temp/20.00.00.00_20.00.10.12_Take_3.fbx";
    // The first code comes from the first sample to arrive and the last from the last one: 737,
    // then 400, which at 25 is 16 s 0 frames.
    QTest::newRow("first and last by arrival, not by size")
        << 1 << true << 25 << QList<int>{737, 90, 400} << 25
        << "C:/temp/00.00.29.12_00.00.16.00_Take_1.fbx";
}

// The name is checked before the stop: a stop would write the file under this relative folder.
void FileNamesTest::takeName() {
    QFETCH(int, takeId);
    QFETCH(bool, timecodeInName);
    QFETCH(int, rate);
    QFETCH(QList<int>, counts);
    QFETCH(int, rateAtStop);
    QFETCH(QString, name);

    window->outputFolderEdit->setText("C:/temp/");
    window->takeIdSpin->setValue(takeId);
    setTimecodeInName(*window, timecodeInName);
    selectRate(*window, rate);
    window->processCameraData(sampleAt(5)); // before the take: joins nothing
    // The take starts with a click, as the operator starts it, and recording must be on before the
    // counts are fed in.
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QVERIFY(window->recording);
    for (int count : counts)
        window->processCameraData(sampleAt(count));
    // The rate is switched after the last sample and before takeFileName, which the "rate read at
    // the stop" row relies on.
    selectRate(*window, rateAtStop);
    QCOMPARE(window->takeFileName(), name);
}

// A still names one code, taken from the latest sample, and its JPEG goes under the image folder
// rather than the output folder.
void FileNamesTest::stillNames_data() {
    QTest::addColumn<int>("takeId");
    QTest::addColumn<bool>("timecodeInName");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("latestCount"); // -1: no sample yet
    QTest::addColumn<QString>("fbxName");
    QTest::addColumn<QString>("jpegName");

    // 249 frames at 50 are 4 s 49 frames.
    QTest::newRow("latest sample at 50")
        << 3 << true << 50 << 249 << "C:/temp/00.00.04.49_Take_3.fbx"
        << "C:/images/00.00.04.49_Take_3.jpg";
    QTest::newRow("after a ten-hour take")
        << 4 << true << 50 << 10 * 3600 * 50 + 262 << "C:/temp/10.00.05.12_Take_4.fbx"
        << "C:/images/10.00.05.12_Take_4.jpg";
    // With no sample yet, the code shows as all zeros.
    QTest::newRow("before the first sample")
        << 0 << true << 50 << -1 << "C:/temp/00.00.00.00_Take_0.fbx"
        << "C:/images/00.00.00.00_Take_0.jpg";
    QTest::newRow("time codes off") << 9 << false << 25 << 249 << "C:/temp/Take_9.fbx"
                                    << "C:/images/Take_9.jpg";
}

void FileNamesTest::stillNames() {
    QFETCH(int, takeId);
    QFETCH(bool, timecodeInName);
    QFETCH(int, rate);
    QFETCH(int, latestCount);
    QFETCH(QString, fbxName);
    QFETCH(QString, jpegName);

    window->outputFolderEdit->setText("C:/temp/");
    // The image folder is given without a closing slash, yet the expected JPEG names still have
    // one.
    window->imageFolderEdit->setText("C:/images");
    window->takeIdSpin->setValue(takeId);
    setTimecodeInName(*window, timecodeInName);
    selectRate(*window, rate);
    // A count of -1 in the data means no sample is fed, not a sample with that count.
    if (latestCount >= 0)
        window->processCameraData(sampleAt(latestCount));
    QCOMPARE(window->stillFbxFileName(), fbxName);
    QCOMPARE(window->stillImageFileName(), jpegName);
}

// Each row gives the take-ID box a prefix or a special text, or empties it by keyboard, and
// expects the text the box shows.
void FileNamesTest::takeIdAsTheBoxShowsIt_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("specialValueText");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("clearedByTheOperator");
    QTest::addColumn<QString>("shown");

    QTest::newRow("number with a prefix") << "No" << QString() << 7 << false << "No7";
    // The prefix is plain text put before the number, so "00" before 7 shows "007".
    QTest::newRow("zero-padded by its prefix") << "00" << QString() << 7 << false << "007";
    // QSpinBox shows the special text in place of the number when the value is at its minimum;
    // this row expects 0 to be that minimum.
    QTest::newRow("special text at the minimum") << QString() << "first" << 0 << false << "first";
    // Emptied with the keyboard: the box keeps its value until the operator types a number.
    QTest::newRow("box cleared while editing") << QString() << QString() << 7 << true << "";
}

// Every name carries the text the take-ID box shows, not the number it holds.
void FileNamesTest::takeIdAsTheBoxShowsIt() {
    QFETCH(QString, prefix);
    QFETCH(QString, specialValueText);
    QFETCH(int, value);
    QFETCH(bool, clearedByTheOperator);
    QFETCH(QString, shown);

    window->outputFolderEdit->setText("C:/temp/");
    window->imageFolderEdit->setText("C:/images/");
    // With time codes off, the expected names hold only the folder, the take name and the shown
    // text.
    setTimecodeInName(*window, false);
    window->takeIdSpin->setPrefix(prefix);
    window->takeIdSpin->setSpecialValueText(specialValueText);
    window->takeIdSpin->setValue(value);
    if (clearedByTheOperator) {
        window->takeIdSpin->setFocus();
        // Select-all followed by Backspace empties the editor through the keyboard, as the
        // operator would.
        QTest::keyClick(window->takeIdSpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->takeIdSpin, Qt::Key_Backspace);
    }
    QCOMPARE(window->takeIdSpin->text(), shown);
    // value() stays at the number set, so the names below match only if they are built from the
    // shown text.
    QCOMPARE(window->takeIdSpin->value(), value);

    // All four builders must agree on the shown text: the preview, the take, the still's FBX and
    // the still's image. With the box cleared, each yields "Take_.fbx" or "Take_.jpg".
    QCOMPARE(window->filenamePreview(), "C:/temp/Take_" + shown + ".fbx");
    QCOMPARE(window->takeFileName(), "C:/temp/Take_" + shown + ".fbx");
    QCOMPARE(window->stillFbxFileName(), "C:/temp/Take_" + shown + ".fbx");
    QCOMPARE(window->stillImageFileName(), "C:/images/Take_" + shown + ".jpg");
}

// QTEST_MAIN builds the application object the widgets need and runs each private slot as a test.
// The moc include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(FileNamesTest)
#include "FileNamesTest.moc"
