// What an export leaves on disk and on the console: a folder that does not
// exist or another unusable target ("init failed", nothing created or
// changed), a disk that fills up mid-write or fails to sync, or a binary file
// too large for its offsets (one line naming the file and the reason, and no
// file, whole or truncated, under the final name), earlier files of the same
// name that each export moves aside with one line, or keeps under their name
// when they cannot be moved, and names in UTF-8 or as long as the file system
// allows that reach the disk as they were given.

#include "AssimpReadback.h"
#include "ExportFixtures.h"
#include "FileSizeLimit.h"
#include "ReadbackChecks.h"
#include "StdoutCapture.h"
#include "StillFbxWriter.h"
#include "TakeFbxWriter.h"
#include "format/FbxFileSeams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace {

// Writer picks the export function and encoding a row uses; Target picks how the destination is
// made unusable.
enum class Writer { BinaryTake, AsciiTake, Still };
enum class Target { Folder, EmptyName, ReadOnlyFile };

// Installed as the sync function; fails on every call with EIO, whose text the writer's message
// must carry.
int failingSync(int) {
    errno = EIO;
    return -1;
}

constexpr int kFrames50 = 4;

// Enough keys that no encoding fits under the size limit below. Each variant
// has other key times.
QList<CameraData> longTake(int variant) {
    std::vector<std::int32_t> counts;
    // Variant 0 gives time codes 1000 to 1399 and variant 1 gives 2000 to 2399, so no two variants
    // share a key time.
    for (int i = 0; i < 400; ++i)
        counts.push_back(1000 * (variant + 1) + i);
    return fixtures::take(counts);
}

// Files of different variants differ, stills in their values.
void write(Writer writer, const QString &path, int variant = 0) {
    // The take is built for every writer, but the still row uses only one sample, carrying time
    // code 1000, whose values change with the variant.
    QList<CameraData> samples = longTake(variant);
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
        writeStillFbx(fixtures::studioConstants(), fixtures::sample(variant, 1000),
                      path.toStdString());
        break;
    }
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Registers the enums with the meta-type system, which QTest::addColumn and QFETCH need for custom
// column types.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Target)

class FbxExportFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // One row per writer, shared by every test whose only column is the writer.
    static void addWriterRows();

private slots:
    // All tests share one temporary directory, and each row works in a folder named after the row
    // by fileNameForRow, so rows do not see each other's files.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void missingFolder_data() { addWriterRows(); }
    void missingFolder();
    void diskFullMidWrite_data();
    void diskFullMidWrite();
    void earlierFilesAreMovedAside_data() { addWriterRows(); }
    void earlierFilesAreMovedAside();
    void earlierFileThatCannotBeMovedStays_data() { addWriterRows(); }
    void earlierFileThatCannotBeMovedStays();
    void nameIsKeptAsGiven_data() { addWriterRows(); }
    void nameIsKeptAsGiven();
    void unusableTarget_data();
    void unusableTarget();
    void fileTooLargeForBinary_data() { addWriterRows(); }
    void fileTooLargeForBinary();
    void syncFails_data() { addWriterRows(); }
    void syncFails();
    void longestName_data() { addWriterRows(); }
    void longestName();
};

void FbxExportFilesTest::addWriterRows() {
    QTest::addColumn<Writer>("writer");
    QTest::newRow("binary take") << Writer::BinaryTake;
    QTest::newRow("ascii take") << Writer::AsciiTake;
    QTest::newRow("still") << Writer::Still;
}

void FbxExportFilesTest::missingFolder() {
    QFETCH(Writer, writer);
    // The folder is never made, so the export must fail before creating anything, the folder
    // included.
    const QString folder = dir.filePath(checks::fileNameForRow("missing_"));
    const QString path = folder + QStringLiteral("/take_0.fbx");

    StdoutCapture console;
    write(writer, path);
    // The whole console output must be exactly this one line.
    QCOMPARE(console.finish(), QByteArray("init failed\n"));
    QVERIFY(!QFileInfo::exists(folder));
}

void FbxExportFilesTest::diskFullMidWrite_data() {
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("fileExisted");
    QTest::newRow("binary take") << Writer::BinaryTake << false;
    QTest::newRow("ascii take") << Writer::AsciiTake << false;
    QTest::newRow("still") << Writer::Still << false;
    // This row also checks that a failed write leaves an earlier file of the same name exactly as
    // it was.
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
            // Without an active limit the write would succeed and the test would prove nothing.
            QVERIFY(limit.active());
            write(writer, path);
        }
        printed = console.finish();
    }

    // The output must be this prefix followed by a reason that is not empty, with a single newline
    // and that one at the end.
    const QByteArray prefix = "export failed: " + path.toUtf8() + ": ";
    QVERIFY2(printed.startsWith(prefix), printed.constData());
    QVERIFY2(printed.size() > prefix.size() + 1, printed.constData()); // a reason is given
    QCOMPARE(printed.count('\n'), 1);
    QVERIFY(printed.endsWith('\n'));

    // Hidden and system entries are listed too, so a half-written or temporary file left behind
    // would show.
    const QStringList left =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (fileExisted) {
        QCOMPARE(left, QStringList{QStringLiteral("take_7.fbx")});
        QCOMPARE(readAll(path), earlier);
    } else {
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }
}

void FbxExportFilesTest::earlierFilesAreMovedAside() {
    QFETCH(Writer, writer);
    QDir folder(dir.filePath(checks::fileNameForRow("again_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("Take_0.fbx"));
    const QString first = folder.filePath(QStringLiteral("Take_0.previous-1.fbx"));
    const QString second = folder.filePath(QStringLiteral("Take_0.previous-2.fbx"));

    // As after a restart, when the take number begins at 0 again.
    write(writer, path, 0);
    const QByteArray firstBytes = readAll(path);
    QVERIFY(!firstBytes.isEmpty());
    QByteArray printed;
    {
        StdoutCapture console;
        // Variant 1 writes other bytes than variant 0, so the file moved aside can be told apart
        // from the new one.
        write(writer, path, 1);
        printed = console.finish();
    }
    // The first earlier file gets number 1, and the message names both the old path and the new
    // one.
    QCOMPARE(printed, "moved aside: " + path.toUtf8() + " -> " + first.toUtf8() + "\n");
    const QByteArray secondBytes = readAll(path);
    QVERIFY(secondBytes != firstBytes);
    {
        StdoutCapture console;
        write(writer, path, 2);
        printed = console.finish();
    }
    // Numbering goes on: the next move takes number 2 and leaves previous-1 untouched.
    QCOMPARE(printed, "moved aside: " + path.toUtf8() + " -> " + second.toUtf8() + "\n");

    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"Take_0.fbx", "Take_0.previous-1.fbx", "Take_0.previous-2.fbx"}));
    QCOMPARE(readAll(first), firstBytes);
    QCOMPARE(readAll(second), secondBytes);
    // The third write used variant 2, so the current file differs from the one just moved aside.
    QVERIFY(readAll(path) != secondBytes);
    // All three files still load and still hold the camera node, so moving a file aside keeps it
    // whole.
    for (const QString &file : {path, first, second}) {
        AssimpReadback assimp;
        QVERIFY2(assimp.load(file), qPrintable(assimp.errorText()));
        QVERIFY(assimp.findNode("ValdCameraNode"));
    }
}

void FbxExportFilesTest::earlierFileThatCannotBeMovedStays() {
    QFETCH(Writer, writer);
    QDir folder(dir.filePath(checks::fileNameForRow("stays_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // The longest name a file may have: no room in it for the number of a moved file.
    const QString path = folder.filePath(QString(251, QLatin1Char('L')) + QStringLiteral(".fbx"));
    const QByteArray earlier("an earlier take of the same name");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }

    StdoutCapture console;
    write(writer, path);
    // The reason must be the system's text for ENAMETOOLONG, because the name with a number added
    // would exceed the limit.
    QCOMPARE(console.finish(), "export failed: " + path.toUtf8() +
                                   ": cannot move the earlier file aside: " +
                                   QByteArray(std::strerror(ENAMETOOLONG)) + "\n");
    // AllEntries also lists folders, so nothing at all may appear beside the earlier file, whose
    // bytes must be unchanged.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(path).fileName()});
    QCOMPARE(readAll(path), earlier);
}

void FbxExportFilesTest::nameIsKeptAsGiven() {
    QFETCH(Writer, writer);
    // The window hands over its text converted with QString::toStdString.
    const QString path =
        dir.filePath(QString::fromUtf8("Szene_Größe_Ω_") + checks::fileNameForRow());

    StdoutCapture console;
    write(writer, path);
    // A successful export prints nothing.
    QCOMPARE(console.finish(), QByteArray());
    QVERIFY(QFileInfo::exists(path));
    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
}

void FbxExportFilesTest::unusableTarget_data() {
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Target>("target");
    // Three writers times three targets gives nine rows.
    const std::pair<const char *, Writer> writers[] = {{"binary take", Writer::BinaryTake},
                                                       {"ascii take", Writer::AsciiTake},
                                                       {"still", Writer::Still}};
    for (const auto &[writerName, writer] : writers) {
        QTest::addRow("%s to a folder", writerName) << writer << Target::Folder;
        QTest::addRow("%s to an empty name", writerName) << writer << Target::EmptyName;
        QTest::addRow("%s over a read-only file", writerName) << writer << Target::ReadOnlyFile;
    }
}

void FbxExportFilesTest::unusableTarget() {
    QFETCH(Writer, writer);
    QFETCH(Target, target);
    QDir folder(dir.filePath(checks::fileNameForRow("unusable_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QByteArray protectedTake("a take the operator protected");
    QString path;
    switch (target) {
    case Target::Folder:
        path = folder.filePath(QStringLiteral("take_0.fbx"));
        // A folder already holds the name the file would take.
        QVERIFY(folder.mkdir(QStringLiteral("take_0.fbx")));
        break;
    case Target::EmptyName:
        // The path stays empty.
        break;
    case Target::ReadOnlyFile: {
        path = folder.filePath(QStringLiteral("take_0.fbx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(protectedTake), qint64(protectedTake.size()));
        file.close();
        // Read permission only, for owner, group and others, so the writer cannot open the file
        // for writing.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        break;
    }
    }
    // Listed after setup, so the comparison below shows that the writer created, removed or
    // renamed nothing.
    const QStringList before =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    StdoutCapture console;
    write(writer, path);
    QCOMPARE(console.finish(), QByteArray("init failed\n"));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // A read-only earlier file must also keep its bytes.
    if (target == Target::ReadOnlyFile)
        QCOMPARE(readAll(path), protectedTake);
}

void FbxExportFilesTest::fileTooLargeForBinary() {
    QFETCH(Writer, writer);
    QDir folder(dir.filePath(checks::fileNameForRow("large_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("take_3.fbx"));

    QByteArray printed;
    {
        // Stands for the 4 GiB that 32-bit offsets address: every file here is larger.
        const fbx::ScopedLargestBinaryFileSize limit(4096);
        // The capture lies inside the limit's scope, so the failure message is printed while the
        // smaller limit is in force.
        StdoutCapture console;
        write(writer, path);
        printed = console.finish();
    }

    const QStringList left =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only the binary take may fail; the ASCII take and the still must be written in full under
    // the final name.
    if (writer != Writer::BinaryTake) {
        // Text files have no offsets to outgrow.
        QCOMPARE(printed, QByteArray());
        QCOMPARE(left, QStringList{QStringLiteral("take_3.fbx")});
        return;
    }
    QCOMPARE(printed, "export failed: " + path.toUtf8() +
                          ": File too large for binary FBX (4 GiB at most)\n");
    // Neither the final file nor any partial one may be left.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void FbxExportFilesTest::syncFails() {
    QFETCH(Writer, writer);
    QDir folder(dir.filePath(checks::fileNameForRow("unsynced_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("take_4.fbx"));

    QByteArray printed;
    {
        // The failing sync is in place only for this block, so the checks below and later tests
        // sync normally.
        const fbx::ScopedSyncFunction sync(&failingSync);
        StdoutCapture console;
        write(writer, path);
        printed = console.finish();
    }

    // The reason printed is the text of the errno that failingSync set.
    QCOMPARE(printed,
             "export failed: " + path.toUtf8() + ": " + QByteArray(std::strerror(EIO)) + "\n");
    const QStringList left =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Although every byte was written before the sync, no file may remain, under its final name or
    // any other.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void FbxExportFilesTest::longestName() {
    QFETCH(Writer, writer);
    QDir folder(dir.filePath(checks::fileNameForRow("long_")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // 255 bytes, the most a name may have on the usual file systems.
    const QString path = folder.filePath(QString(251, QLatin1Char('L')) + QStringLiteral(".fbx"));

    StdoutCapture console;
    write(writer, path);
    QCOMPARE(console.finish(), QByteArray());
    // Exactly one file: the name reached the disk unshortened and nothing else was left beside it.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
    QVERIFY(assimp.findNode("ValdCameraNode"));
}

// Generates main with a QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(FbxExportFilesTest)
#include "FbxExportFilesTest.moc"
