// The file sink: a file appears under its name only complete; every failure
// is reported with its reason and leaves neither that file nor a temporary one.

#include "FbxFileSink.h"

#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

enum class Fault { FileSizeLimit, TargetIsFolder, StreamMarkedFailed };

// Makes writes past `bytes` fail with EFBIG instead of killing the process,
// as a full disk would; restores both on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class FbxFileSinkTest : public QObject {
    Q_OBJECT
private slots:
    void fileAppearsOnlyOnCommit();
    void existingFileIsReplaced();
    void missingFolderFailsToOpen();
    void uncommittedSinkLeavesNothing();
    void commitFailures_data();
    void commitFailures();
};

void FbxFileSinkTest::fileAppearsOnlyOnCommit() {
    QTemporaryDir dir;
    const QString target = dir.filePath("take.fbx");
    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    QVERIFY(sink.isOpen());
    // More than the sink's buffer, so part of it reaches the disk early.
    const std::string bytes(3 << 20, 'k');
    sink.stream() << bytes << "end";
    sink.stream().flush();

    QVERIFY(!QFile::exists(target));
    QCOMPARE(entriesOf(dir.path()).size(), 1); // the temporary file, beside the target
    QVERIFY(entriesOf(dir.path()).first().startsWith("take.fbx.tmp-"));

    QVERIFY2(sink.commit(), sink.errorText().c_str());
    QVERIFY(!sink.isOpen());
    QCOMPARE(entriesOf(dir.path()), QStringList{"take.fbx"});
    QCOMPARE(contentsOf(target), QByteArray::fromStdString(bytes + "end"));
}

void FbxFileSinkTest::existingFileIsReplaced() {
    QTemporaryDir dir;
    const QString target = dir.filePath("take.fbx");
    writeFile(target, QByteArray("an older and longer file"));

    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    sink.stream() << "new";
    QVERIFY2(sink.commit(), sink.errorText().c_str());
    QCOMPARE(contentsOf(target), QByteArray("new"));
    QCOMPARE(entriesOf(dir.path()), QStringList{"take.fbx"});
}

void FbxFileSinkTest::missingFolderFailsToOpen() {
    QTemporaryDir dir;
    fbx::FileSink sink;
    QVERIFY(!sink.open(dir.filePath("missing/take.fbx").toStdString()));
    QVERIFY(!sink.isOpen());
    QCOMPARE(QString::fromStdString(sink.errorText()), QString(std::strerror(ENOENT)));
    QVERIFY(!sink.commit());
    // No folder is created.
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void FbxFileSinkTest::uncommittedSinkLeavesNothing() {
    QTemporaryDir dir;
    {
        fbx::FileSink sink;
        QVERIFY(sink.open(dir.filePath("take.fbx").toStdString()));
        sink.stream() << std::string(2 << 20, 'x');
    }
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void FbxFileSinkTest::commitFailures_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file-size limit reached midway")
        << Fault::FileSizeLimit << QString(std::strerror(EFBIG));
    QTest::newRow("a folder holds the target's name")
        << Fault::TargetIsFolder << QString(std::strerror(EISDIR));
    QTest::newRow("writer marked the stream failed")
        << Fault::StreamMarkedFailed << QString("write failed");
}

void FbxFileSinkTest::commitFailures() {
    QFETCH(Fault, fault);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString target = dir.filePath("take.fbx");
    if (fault == Fault::TargetIsFolder)
        QVERIFY(QDir(dir.path()).mkdir("take.fbx"));

    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    bool committed = true;
    if (fault == Fault::FileSizeLimit) {
        const FileSizeLimit limit(100 * 1024);
        sink.stream() << std::string(3 << 20, 'x');
        committed = sink.commit();
    } else {
        sink.stream() << "some bytes";
        if (fault == Fault::StreamMarkedFailed)
            sink.stream().setstate(std::ios::failbit);
        committed = sink.commit();
    }

    QVERIFY(!committed);
    QCOMPARE(QString::fromStdString(sink.errorText()), reason);
    const QStringList expected =
        fault == Fault::TargetIsFolder ? QStringList{"take.fbx"} : QStringList{};
    QCOMPARE(entriesOf(dir.path()), expected); // no file under the name, no temporary left
    QCOMPARE(QFileInfo(target).isDir(), fault == Fault::TargetIsFolder);
}

QTEST_GUILESS_MAIN(FbxFileSinkTest)
#include "FbxFileSinkTest.moc"
