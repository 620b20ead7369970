// The main window as the program builds it, on the offscreen platform: its state when first
// shown, its cells as the layouts hold them, and that building it fires none of its connections.

#include "MainWindow.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {

// The text a cell's widget shows: labels, line edits, buttons and check boxes.
QString widgetText(QWidget *widget) {
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    // Check boxes and push buttons both derive from QAbstractButton, so this one branch reads the
    // text of every button cell; the icon-only buttons give an empty string here.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return QString::number(spin->value());
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    // Any other class, such as the image settings QGroupBox, yields an empty string, so a data row
    // expecting "" for it says nothing about its title; imageGridCells checks that title
    // separately.
    return QString();
}

} // namespace

// QtTest calls init before and cleanup after each test function and each data row, so every check
// starts from a newly built window and nothing one test does, such as showing it, carries into the
// next.
class MainWindowStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

private slots:
    void init() { window = std::make_unique<MainWindow>(); }
    // Destroying the window here, rather than at the next init, means no window outlives its test
    // function.
    void cleanup() { window.reset(); }

    void startState();
    void onlyTheStopButtonIsDisabled();
    // Each newRow in a _data slot makes QtTest run the matching test slot once with that row's
    // values fetched by QFETCH.
    void mainGridCells_data();
    void mainGridCells();
    void imageGridCells_data();
    void imageGridCells();
    void settingsRanges();
    void rateItems();
    void timecodeFonts();
    void buttons_data();
    void buttons();
    void iconsAsDrawn_data();
    void iconsAsDrawn();
};

// Values are read straight after construction, before any show, so they are what the constructor
// set and not the result of a fired connection.
void MainWindowStartTest::startState() {
    // The preview joins the temp folder with placeholders for the begin and end time codes, the
    // take name "Take" and the take ID 0 that the grid rows hold.
    QCOMPARE(window->resultingFilenameLabel->text(),
             QDir::tempPath() + QStringLiteral("/TCBegin_TCEnd_Take_0.fbx"));
    QCOMPARE(window->outputFolderEdit->text(), QDir::tempPath() + QLatin1Char('/'));
    QCOMPARE(window->imageFolderEdit->text(), QDir::tempPath() + QLatin1Char('/'));
    QCOMPARE(window->takeBeginTimecodeLabel->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(window->takeEndTimecodeLabel->text(), QStringLiteral("00:00:00:00"));
    QCOMPARE(window->currentTimecodeLabel->text(), QStringLiteral("00:00:00:00"));
    QVERIFY(window->infoCaptionLabel->text().isEmpty());
    QVERIFY(window->infoValueLabel->text().isEmpty());
    QCOMPARE(window->rateCombo->currentText(), QStringLiteral("50Hz"));
    QCOMPARE(window->portSpin->value(), 60000);
    QVERIFY(window->timecodeInNameCheck->isChecked());
    QVERIFY(window->grabImagesCheck->isChecked());
    // The grabImages member must agree with its check box from the start.
    QVERIFY(window->grabImages);
    QVERIFY(!window->exportBinaryCheck->isChecked());
    QVERIFY(!window->startAtZeroCheck->isChecked());
    QCOMPARE(window->takeIdSpin->value(), 0);
    QCOMPARE(window->imageDelaySpin->value(), 0);
    QVERIFY(!window->recording);
    QVERIFY(window->takeSamples.isEmpty());
    // A zero time code and zero image width show that no sample or constants have been taken in
    // yet.
    QCOMPARE(window->latestSample.timecodeFrames, 0);
    QCOMPARE(window->latestConstants.imageWidth, 0u);

    // Visibility is only meaningful once the window is shown; before that every child reports
    // hidden.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The image settings group is visible because Grab Images starts checked.
    QVERIFY(window->imageSettingsGroup->isVisible());
    // Any hidden descendant fails the test, with its class name as the message.
    for (QWidget *widget : window->findChildren<QWidget *>())
        QVERIFY2(widget->isVisible(), qPrintable(widget->metaObject()->className()));
}

void MainWindowStartTest::onlyTheStopButtonIsDisabled() {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QList<QWidget *> disabled;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isEnabled())
            disabled << widget;
    }
    // Comparing whole lists demands exactly one disabled widget, and that it is the stop button.
    QCOMPARE(disabled, QList<QWidget *>{window->stopButton});
}

void MainWindowStartTest::mainGridCells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columnSpan");
    QTest::addColumn<int>("alignment");

    // The trailing slash lets the folder rows and the filename preview share one prefix.
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    // The alignment column holds the layout item's alignment as an int; 0 means the item fills its
    // cell, and only the two take time code labels are centred in theirs.
    const int none = 0;
    const int centre = int(Qt::AlignCenter);
    QTest::newRow("output folder caption") << 0 << 0 << "QLabel"
                                           << "Output Folder:" << 1 << none;
    QTest::newRow("output folder") << 0 << 1 << "QLineEdit" << temp << 1 << none;
    QTest::newRow("take name caption") << 1 << 0 << "QLabel"
                                       << "Take Name:" << 1 << none;
    QTest::newRow("take name") << 1 << 1 << "QLineEdit"
                               << "Take" << 1 << none;
    QTest::newRow("take id caption") << 2 << 0 << "QLabel"
                                     << "Take ID:" << 1 << none;
    QTest::newRow("take id") << 2 << 1 << "QSpinBox"
                             << "0" << 1 << none;
    // A column span of 2 places the widget across both grid columns from column 0.
    QTest::newRow("time code in name, both columns")
        << 3 << 0 << "QCheckBox"
        << "Write (Local) Time-Code in Filename" << 2 << none;
    QTest::newRow("filename caption") << 4 << 0 << "QLabel"
                                      << "Resulting filename:" << 1 << none;
    QTest::newRow("filename preview")
        << 4 << 1 << "QLabel" << temp + "TCBegin_TCEnd_Take_0.fbx" << 1 << none;
    QTest::newRow("grab images, both columns") << 5 << 0 << "QCheckBox"
                                               << "Grab Images" << 2 << none;
    QTest::newRow("image settings, both columns") << 6 << 0 << "QGroupBox"
                                                  << "" << 2 << none;
    QTest::newRow("rate caption") << 7 << 0 << "QLabel"
                                  << "Skelvor Frequency:" << 1 << none;
    QTest::newRow("rate") << 7 << 1 << "QComboBox"
                          << "50Hz" << 1 << none;
    QTest::newRow("port caption") << 8 << 0 << "QLabel"
                                  << "Port number:" << 1 << none;
    QTest::newRow("port") << 8 << 1 << "QSpinBox"
                          << "60000" << 1 << none;
    QTest::newRow("export binary") << 9 << 0 << "QCheckBox"
                                   << "Export Binary" << 1 << none;
    // The embedded newline splits the check box text over two lines.
    QTest::newRow("start at zero, two lines")
        << 9 << 1 << "QCheckBox"
        << "Export Animation starting\nfrom TC 00:00:00.00" << 1 << none;
    QTest::newRow("record button") << 10 << 0 << "QPushButton"
                                   << "" << 1 << none;
    QTest::newRow("stop button") << 10 << 1 << "QPushButton"
                                 << "" << 1 << none;
    QTest::newRow("take begin, centred") << 11 << 0 << "QLabel"
                                         << "00:00:00:00" << 1 << centre;
    QTest::newRow("take end, centred") << 11 << 1 << "QLabel"
                                       << "00:00:00:00" << 1 << centre;
    QTest::newRow("current time code") << 12 << 0 << "QLabel"
                                       << "00:00:00:00" << 1 << none;
    QTest::newRow("still button") << 12 << 1 << "QPushButton"
                                  << "" << 1 << none;
    QTest::newRow("info captions") << 13 << 0 << "QLabel"
                                   << "" << 1 << none;
    QTest::newRow("info values") << 13 << 1 << "QLabel"
                                 << "" << 1 << none;
}

void MainWindowStartTest::mainGridCells() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(int, columnSpan);
    QFETCH(int, alignment);

    QGridLayout *grid = mainGrid(*window);
    QVERIFY(grid);
    // Fourteen rows means rows 0 to 13, so the info labels in row 13 are the last cell pair.
    QCOMPARE(grid->rowCount(), 14);
    QCOMPARE(grid->columnCount(), 2);
    QWidget *widget = cellWidget(grid, row, column);
    QVERIFY(widget);
    QCOMPARE(QString(widget->metaObject()->className()), className);
    QCOMPARE(widgetText(widget), text);

    // The starting values differ from any real position and span, so a result that is never
    // written fails the comparisons below.
    int r = -1, c = -1, rowSpan = 0, colSpan = 0;
    const int index = grid->indexOf(widget);
    grid->getItemPosition(index, &r, &c, &rowSpan, &colSpan);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rowSpan, 1);
    QCOMPARE(colSpan, columnSpan);
    // This is the alignment of the cell's layout item, which is distinct from the alignment of the
    // label's own text.
    QCOMPARE(int(grid->itemAt(index)->alignment()), alignment);
    // Every label's text stays left and vertically centred, even in the two cells whose layout
    // items are centred.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(int(label->alignment()), int(Qt::AlignLeft | Qt::AlignVCenter));
}

void MainWindowStartTest::imageGridCells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");

    QTest::newRow("image folder caption") << 0 << 0 << "QLabel"
                                          << "Image Output Folder:";
    QTest::newRow("image folder") << 0 << 1 << "QLineEdit" << QDir::tempPath() + "/";
    QTest::newRow("image delay caption") << 1 << 0 << "QLabel"
                                         << "Image Delay (frames):";
    QTest::newRow("image delay") << 1 << 1 << "QSpinBox"
                                 << "0";
}

void MainWindowStartTest::imageGridCells() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, className);
    QFETCH(QString, text);

    QGridLayout *grid = imageGrid(*window);
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 2);
    QWidget *widget = cellWidget(grid, row, column);
    QVERIFY(widget);
    QCOMPARE(QString(widget->metaObject()->className()), className);
    QCOMPARE(widgetText(widget), text);
    // Parenting to the group box shows the image grid's widgets sit inside the image settings
    // group and not directly in the window.
    QCOMPARE(widget->parentWidget(), static_cast<QWidget *>(window->imageSettingsGroup));
    // The title is read here because widgetText gives nothing for a group box.
    QVERIFY(window->imageSettingsGroup->title().isEmpty());
}

void MainWindowStartTest::settingsRanges() {
    QCOMPARE(window->takeIdSpin->minimum(), 0);
    QCOMPARE(window->takeIdSpin->maximum(), 100000);
    QCOMPARE(window->portSpin->minimum(), 0);
    // 65535 is the largest UDP port number.
    QCOMPARE(window->portSpin->maximum(), 65535);
    QCOMPARE(window->imageDelaySpin->minimum(), 0);
    QCOMPARE(window->imageDelaySpin->maximum(), 100);
    // Without editing, only the five rates listed in rateItems can be chosen.
    QVERIFY(!window->rateCombo->isEditable());
}

void MainWindowStartTest::rateItems() {
    const QStringList texts{"24Hz", "25Hz", "30Hz", "50Hz", "60Hz"};
    const QList<int> rates{24, 25, 30, 50, 60};
    QCOMPARE(window->rateCombo->count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(window->rateCombo->itemText(i), texts[i]);
        // The item data under Qt::UserRole holds the rate as a number, e.g. item 3 shows "50Hz"
        // and carries 50.
        QCOMPARE(window->rateCombo->itemData(i, Qt::UserRole).toInt(), rates[i]);
    }
    // Index 3 is "50Hz", the same current text startState expects.
    QCOMPARE(window->rateCombo->currentIndex(), 3);
}

void MainWindowStartTest::timecodeFonts() {
    const QList<QPair<QLabel *, int>> labels{{window->takeBeginTimecodeLabel, 12},
                                             {window->takeEndTimecodeLabel, 12},
                                             {window->currentTimecodeLabel, 30}};
    for (const auto &[label, points] : labels) {
        QCOMPARE(label->font().family(), QStringLiteral("MonoSpace"));
        // The current time code is drawn at 30 points, larger than the 12 points of the take begin
        // and end labels.
        QCOMPARE(label->font().pointSize(), points);
        QVERIFY(!label->font().italic());
    }
    // The minimum of 200 x 200 stays a floor under the size the info labels take for a full
    // sample.
    for (QLabel *label : {window->infoCaptionLabel, window->infoValueLabel}) {
        QVERIFY(label->minimumWidth() >= 200);
        QVERIFY(label->minimumHeight() >= 200);
    }
}

void MainWindowStartTest::buttons_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("minimumWidth");

    // These positions match the record, stop and still cells in mainGridCells_data.
    QTest::newRow("record") << 10 << 0 << 250;
    QTest::newRow("stop") << 10 << 1 << 250;
    // Only the record and stop buttons get a minimum width; a minimum of 0 leaves the still
    // button's width to the layout.
    QTest::newRow("still, no minimum width") << 12 << 1 << 0;
}

void MainWindowStartTest::buttons() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, minimumWidth);

    auto *button = qobject_cast<QPushButton *>(cellWidget(mainGrid(*window), row, column));
    QVERIFY(button);
    QVERIFY(button->text().isEmpty());
    QVERIFY(!button->icon().isNull());
    // The icon holds a single 96 by 96 pixmap, which is drawn at the 48 by 48 icon size, half its
    // size.
    QCOMPARE(button->icon().availableSizes(), QList<QSize>{QSize(96, 96)});
    QCOMPARE(button->iconSize(), QSize(48, 48));
    // All three buttons share a 50 pixel minimum height whatever their width.
    QCOMPARE(button->minimumHeight(), 50);
    QCOMPARE(button->minimumWidth(), minimumWidth);
    QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(button->sizePolicy().horizontalStretch(), 0);
    QCOMPARE(button->sizePolicy().verticalStretch(), 0);
}

void MainWindowStartTest::iconsAsDrawn_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QRgb>("centre");

    // Each row gives the icon's resource path and the colour expected at its centre pixel; the
    // three icons share the ring and face checked in iconsAsDrawn.
    QTest::newRow("record: red disc") << ":/gfx/rec_button_red.png" << qRgba(255, 0, 0, 255);
    QTest::newRow("stop: black rectangle") << ":/gfx/stop_button_grey.png" << qRgba(0, 0, 0, 255);
    // The camera's lens window shows the button's face.
    QTest::newRow("still: camera with lens")
        << ":/gfx/foto_button_grey.png" << qRgba(200, 200, 200, 255);
}

void MainWindowStartTest::iconsAsDrawn() {
    QFETCH(QString, path);
    QFETCH(QRgb, centre);

    // Paths starting ":/" are read from the program's Qt resources, so a missing resource gives a
    // null image.
    QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(96, 96));
    QVERIFY(image.hasAlphaChannel());
    // Converting to non-premultiplied ARGB32 lets pixel() values be compared directly with qRgba
    // colours, including the alpha of the transparent corner.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                   // transparent around the button
    // The samples run along row 48, the vertical middle: x 4 lies in the ring, x 14 on the face
    // and x 48 at the centre.
    QCOMPARE(image.pixel(4, 48), qRgba(0, 0, 0, 255));        // black outer ring
    QCOMPARE(image.pixel(14, 48), qRgba(200, 200, 200, 255)); // light grey face
    QCOMPARE(image.pixel(48, 48), centre);
}

// QTEST_MAIN builds the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowStartTest)
#include "MainWindowStartTest.moc"
