// What an export leaves on disk and on the console: a folder that does not
// exist ("init failed", nothing created), a disk that fills up mid-write (one
// line naming the file and the reason, and no file, whole or truncated, under
// the final name), a file of the same name that a successful export
// replaces, and a name in UTF-8 that reaches the disk as it was given.

#include "AssimpReadback.h"
#include "ExportFixtures.h"
#include "FileSizeLimit.h"
#include "ReadbackChecks.h"
#include "StdoutCapture.h"
#include "StillFbxWriter.h"
#include "TakeFbxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class Writer { BinaryTake, AsciiTake, Still };

constexpr int kFrames50 = 4;

// Enough keys that no encoding fits under the size limit below.
QList<CameraData> longTake() {
    std::vector<std::int32_t> counts;
    for (int i = 0; i < 400; ++i)
        counts.push_back(1000 + i);
    return fixtures::take(counts);
}

void write(Writer writer, const QString &path) {
    QList<CameraData> samples = longTake();
    switch (writer) {
    case Writer::BinaryTake:
        writeTakeFbx(fixtures::studioConstants(), samples, path.toStdString(), true, false,
                     kFrames50);
        break;
    case Writer::AsciiTake:
        writeTakeFbx(fixtures::studioConstants(), samples, path.toStdString(), false, false,
                     kFrames50);
        break;
    case Writer::Still:
        writeStillFbx(fixtures::studioConstants(), samples.front(), path.toStdString());
        break;
    }
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class FbxExportFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    static void addWriterRows();

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void missingFolder_data() { addWriterRows(); }
    void missingFolder();
    void diskFullMidWrite_data();
    void diskFullMidWrite();
    void existingFileIsReplaced_data() { addWriterRows(); }
    void existingFileIsReplaced();
    void nameIsKeptAsGiven_data() { addWriterRows(); }
    void nameIsKeptAsGiven();
};

void FbxExportFilesTest::addWriterRows() {
    QTest::addColumn<Writer>("writer");
    QTest::newRow("binary take") << Writer::BinaryTake;
    QTest::newRow("ascii take") << Writer::AsciiTake;
    QTest::newRow("still") << Writer::Still;
}

void FbxExportFilesTest::missingFolder() {
    QFETCH(Writer, writer);
    const QString folder = dir.filePath(checks::fileNameForRow("missing_"));
    const QString path = folder + QStringLiteral("/take_0.fbx");

    StdoutCapture console;
    write(writer, path);
    QCOMPARE(console.finish(), QByteArray("init failed\n"));
    QVERIFY(!QFileInfo::exists(folder));
}

void FbxExportFilesTest::diskFullMidWrite_data() {
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("fileExisted");
    QTest::newRow("binary take") << Writer::BinaryTake << false;
    QTest::newRow("ascii take") << Writer::AsciiTake << false;
    QTest::newRow("still") << Writer::Still << false;
    QTest::newRow("binary take over an earlier file") << Writer::BinaryTake << true;
}

void FbxExportFilesTest::diskFullMidWrite() {
    QFETCH(Writer, writer);
    QFETCH(bool, fileExisted);
    QDir folder(dir.filePath(checks::fileNameForRow("full_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("take_7.fbx"));
    const QByteArray earlier("an earlier take of the same name");
    if (fileExisted) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }

    QByteArray printed;
    {
        StdoutCapture console;
        {
            // Small enough that every file above fails part-way, large enough
            // for the captured console line itself.
            FileSizeLimit limit(2048);
            QVERIFY(limit.active());
            write(writer, path);
        }
        printed = console.finish();
    }

    const QByteArray prefix = "export failed: " + path.toUtf8() + ": ";
    QVERIFY2(printed.startsWith(prefix), printed.constData());
    QVERIFY2(printed.size() > prefix.size() + 1, printed.constData()); // a reason is given
    QCOMPARE(printed.count('\n'), 1);
    QVERIFY(printed.endsWith('\n'));

    const QStringList left =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (fileExisted) {
        QCOMPARE(left, QStringList{QStringLiteral("take_7.fbx")});
        QCOMPARE(readAll(path), earlier);
    } else {
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }
}

void FbxExportFilesTest::existingFileIsReplaced() {
    QFETCH(Writer, writer);
    const QString path = dir.filePath(checks::fileNameForRow("replaced_"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an FBX file");
    }

    StdoutCapture console;
    write(writer, path);
    QCOMPARE(console.finish(), QByteArray());

    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
    QVERIFY(assimp.findNode("ValdCameraNode"));
}

void FbxExportFilesTest::nameIsKeptAsGiven() {
    QFETCH(Writer, writer);
    // The window hands over its text converted with QString::toStdString.
    const QString path =
        dir.filePath(QString::fromUtf8("Szene_Größe_Ω_") + checks::fileNameForRow());

    StdoutCapture console;
    write(writer, path);
    QCOMPARE(console.finish(), QByteArray());
    QVERIFY(QFileInfo::exists(path));
    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
}

QTEST_GUILESS_MAIN(FbxExportFilesTest)
#include "FbxExportFilesTest.moc"
