// The writers' search for their writer format: the first FBX writer whose
// description holds the word, passing over writers of other kinds that hold
// it too, else the native format.

#include "CameraExportSteps.h"

#include <QtTest>

class WriterFormatSearchTest : public QObject {
    Q_OBJECT

private slots:
    void writerSearchPassesOverOtherFormats_data();
    void writerSearchPassesOverOtherFormats();
};

void WriterFormatSearchTest::writerSearchPassesOverOtherFormats_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("description");
    QTest::newRow("binary") << "binary"
                            << "FBX binary (*.fbx)";
    QTest::newRow("ascii") << "ascii"
                           << "FBX ascii (*.fbx)";
    QTest::newRow("no match gives the native format") << "Binary"
                                                      << "FBX binary (*.fbx)";
}

void WriterFormatSearchTest::writerSearchPassesOverOtherFormats() {
    QFETCH(QString, needle);
    QFETCH(QString, description);
    fbx::Manager manager;
    const fbx::IOPluginRegistry &registry = manager.ioPluginRegistry();
    const int found = exportsteps::findWriterFormat(registry, needle.toUtf8().constData());
    QCOMPARE(QString::fromStdString(registry.writerFormatDescription(found)), description);
    // The search must have passed over a writer of another kind with the same word.
    bool passedOver = false;
    for (int format = 0; format < found; ++format)
        passedOver |= !registry.writerIsFbx(format) &&
                      registry.writerFormatDescription(format).find(needle.toStdString()) !=
                          std::string::npos;
    QVERIFY(passedOver || needle == "Binary");
    QVERIFY(registry.writerEncoding(found).has_value());
    QCOMPARE(registry.writerFormatDescription(registry.writerFormatCount()), std::string());
    QVERIFY(!registry.writerIsFbx(-1));
}

QTEST_GUILESS_MAIN(WriterFormatSearchTest)
#include "WriterFormatSearchTest.moc"
