// The file sink: a file appears under its name only complete and synced to
// the disk, an earlier file of that name moved aside, never replaced; every
// failure is reported with its reason and leaves neither that file nor a
// temporary one; unusable targets are refused before writing.

#include "format/FbxFileSink.h"
#include "format/FbxFileSeams.h"

#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Kinds of commit failure that the commitFailures rows provoke; each row pairs one with the
// errorText the sink must then report.
enum class Fault { FileSizeLimit, TargetIsFolder, StreamMarkedFailed };
// Paths that open must refuse; each row of unusableTargetsAreRefused builds one and names the
// strerror text it expects.
enum class Target { EmptyName, Folder, ReadOnlyFile, FolderNamedWithSlash };
// Which kind of descriptor SyncRecorder fails for; with None, every sync goes through to the real
// fsync.
enum class SyncFailure { None, File, Folder };

// Stands in for fsync: counts what was synced, and fails with EIO for the
// kind of descriptor chosen.
struct SyncRecorder {
    // Static, so the plain function pointer given to ScopedSyncFunction can reach it; these fields
    // outlive each data row, so syncing() resets all three.
    static inline SyncFailure failing = SyncFailure::None;
    static inline int filesSynced = 0;
    static inline int foldersSynced = 0;

    // fstat tells a folder descriptor from a file descriptor. The chosen kind fails with EIO
    // before it is counted; any other is counted and then really synced, so the counts cover only
    // syncs that were let through.
    static int sync(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return -1;
        const bool folder = S_ISDIR(info.st_mode);
        if (failing == (folder ? SyncFailure::Folder : SyncFailure::File)) {
            errno = EIO;
            return -1;
        }
        ++(folder ? foldersSynced : filesSynced);
        return ::fsync(fd);
    }
};

// The first temporary name tried is one a killed export left behind.
std::string staleNameFirst(unsigned attempt) {
    // Attempt 0 gives ".fbx-stale", which the test has already created, so the sink must go on to
    // attempt 1, ".fbx-fresh1".
    return attempt == 0 ? ".fbx-stale" : ".fbx-fresh" + std::to_string(attempt);
}

// Makes writes past `bytes` fail with EFBIG instead of killing the process,
// as a full disk would; restores both on destruction.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so that passing the limit makes the write fail with EFBIG instead
    // of ending the process. Only the soft limit is lowered; the hard limit stays as it was.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first and then the handler, the reverse of the constructor's order.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

QStringList entriesOf(const QString &folder) {
    // Hidden is included so that dot-named temporary files such as ".fbx-stale" are listed and
    // counted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    // A file that can't be opened reads as a marker that no test expects, so a missing file never
    // compares equal to empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A failed QVERIFY here records the failure and returns from this helper only; the calling
    // test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Lets these enums serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(SyncFailure)

class FbxFileSinkTest : public QObject {
    Q_OBJECT
private slots:
    void fileAppearsOnlyOnCommit();
    void earlierFileIsMovedAside();
    void earlierFileThatCannotBeMovedKeepsItsName();
    void missingFolderFailsToOpen();
    void uncommittedSinkLeavesNothing();
    void commitFailures_data();
    void commitFailures();
    void unusableTargetsAreRefused_data();
    void unusableTargetsAreRefused();
    void longestNameIsWritten();
    void staleTemporaryFileIsSkipped();
    void syncing_data();
    void syncing();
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
    // The flush pushes the rest out as well, so everything is on disk, yet the target name must
    // still be absent.
    sink.stream().flush();

    QVERIFY(!QFile::exists(target));
    QCOMPARE(entriesOf(dir.path()).size(), 1); // the temporary file, beside the target

    // If commit fails, QVERIFY2 prints the sink's reason.
    QVERIFY2(sink.commit(), sink.errorText().c_str());
    // A committed sink is closed again and can be reopened, as earlierFileIsMovedAside does.
    QVERIFY(!sink.isOpen());
    QCOMPARE(entriesOf(dir.path()), QStringList{"take.fbx"});
    QCOMPARE(contentsOf(target), QByteArray::fromStdString(bytes + "end"));
}

void FbxFileSinkTest::earlierFileIsMovedAside() {
    QTemporaryDir dir;
    const QString target = dir.filePath("take.fbx");
    writeFile(target, QByteArray("an earlier take"));
    writeFile(dir.filePath("take.previous-1.fbx"), QByteArray("a take before that"));

    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    // Until the new file is complete, the earlier one keeps its name.
    sink.stream() << "new";
    sink.stream().flush();
    // Even with the new bytes flushed, the target still reads as the earlier file.
    QCOMPARE(contentsOf(target), QByteArray("an earlier take"));
    QVERIFY2(sink.commit(), sink.errorText().c_str());

    // movedAsideTo gives the full path that the earlier file now has.
    QCOMPARE(QString::fromStdString(sink.movedAsideTo()), dir.filePath("take.previous-2.fbx"));
    QCOMPARE(contentsOf(target), QByteArray("new"));
    QCOMPARE(contentsOf(dir.filePath("take.previous-2.fbx")), QByteArray("an earlier take"));
    // The older file that was moved aside before is left untouched.
    QCOMPARE(contentsOf(dir.filePath("take.previous-1.fbx")), QByteArray("a take before that"));
    QCOMPARE(entriesOf(dir.path()),
             (QStringList{"take.fbx", "take.previous-1.fbx", "take.previous-2.fbx"}));

    // The next file of another name moves nothing.
    QVERIFY(sink.open(dir.filePath("take_2.fbx").toStdString()));
    // The same sink, reopened after a commit, can be committed again.
    QVERIFY(sink.commit());
    // After a commit that moved nothing, movedAsideTo is empty and no longer holds the path from
    // the commit before.
    QCOMPARE(sink.movedAsideTo(), std::string());
}

void FbxFileSinkTest::earlierFileThatCannotBeMovedKeepsItsName() {
    QTemporaryDir dir;
    // No room in the name for the number of a moved file.
    const QString target = dir.filePath(QString(251, QLatin1Char('t')) + ".fbx");
    writeFile(target, QByteArray("an earlier take"));

    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    sink.stream() << "new";
    // 251 't' characters plus ".fbx" make 255 characters, so a moved-aside name with a number
    // added no longer fits and the rename fails with ENAMETOOLONG; commit fails rather than
    // replace the earlier file.
    QVERIFY(!sink.commit());
    QCOMPARE(QString::fromStdString(sink.errorText()),
             "cannot move the earlier file aside: " + QString(std::strerror(ENAMETOOLONG)));
    QCOMPARE(sink.movedAsideTo(), std::string());
    // Only the earlier file remains: the new file's temporary is gone and nothing was moved.
    QCOMPARE(entriesOf(dir.path()), QStringList{QFileInfo(target).fileName()});
    QCOMPARE(contentsOf(target), QByteArray("an earlier take"));
}

void FbxFileSinkTest::missingFolderFailsToOpen() {
    QTemporaryDir dir;
    fbx::FileSink sink;
    // The folder "missing" does not exist, so open fails with ENOENT.
    QVERIFY(!sink.open(dir.filePath("missing/take.fbx").toStdString()));
    QVERIFY(!sink.isOpen());
    QCOMPARE(QString::fromStdString(sink.errorText()), QString(std::strerror(ENOENT)));
    // Commit on a sink that never opened also fails.
    QVERIFY(!sink.commit());
    // No folder is created.
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void FbxFileSinkTest::uncommittedSinkLeavesNothing() {
    QTemporaryDir dir;
    {
        fbx::FileSink sink;
        QVERIFY(sink.open(dir.filePath("take.fbx").toStdString()));
        // 2 << 20 is 2 MiB. The scope then ends and destroys the sink without a commit.
        sink.stream() << std::string(2 << 20, 'x');
    }
    // Destroying an uncommitted sink removes its partly written temporary file.
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void FbxFileSinkTest::commitFailures_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file-size limit reached midway")
        << Fault::FileSizeLimit << QString(std::strerror(EFBIG));
    QTest::newRow("a folder takes the target's name while writing")
        << Fault::TargetIsFolder << QString(std::strerror(EISDIR));
    QTest::newRow("writer marked the stream failed")
        << Fault::StreamMarkedFailed << QString("write failed");
}

void FbxFileSinkTest::commitFailures() {
    QFETCH(Fault, fault);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString target = dir.filePath("take.fbx");

    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    if (fault == Fault::TargetIsFolder)
        QVERIFY(QDir(dir.path()).mkdir("take.fbx"));
    bool committed = true;
    if (fault == Fault::FileSizeLimit) {
        // A 100 KiB limit against 3 MiB of data. The limit lives only in this block, so it is
        // lifted again before the folder checks below.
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
    // The target is a folder exactly when the test made one; it is never a written file.
    QCOMPARE(QFileInfo(target).isDir(), fault == Fault::TargetIsFolder);
}

void FbxFileSinkTest::unusableTargetsAreRefused_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty name") << Target::EmptyName << QString(std::strerror(ENOENT));
    QTest::newRow("an existing folder") << Target::Folder << QString(std::strerror(EISDIR));
    QTest::newRow("an existing folder named with a slash")
        << Target::FolderNamedWithSlash << QString(std::strerror(EISDIR));
    // Refused even for a process that may write anything: the operator
    // protected the file.
    QTest::newRow("a read-only file") << Target::ReadOnlyFile << QString(std::strerror(EACCES));
}

void FbxFileSinkTest::unusableTargetsAreRefused() {
    QFETCH(Target, target);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QString path;
    switch (target) {
    // The path stays empty, and opening it must fail with ENOENT.
    case Target::EmptyName:
        break;
    case Target::Folder:
    case Target::FolderNamedWithSlash:
        QVERIFY(QDir(dir.path()).mkdir("take.fbx"));
        // A trailing slash must not change the answer: it is refused with EISDIR, the same as the
        // plain name.
        path = dir.filePath(target == Target::Folder ? "take.fbx" : "take.fbx/");
        break;
    case Target::ReadOnlyFile:
        path = dir.filePath("take.fbx");
        writeFile(path, "protected take");
        // Only read permission is left on the file; the refusal must come from open, before
        // anything is written.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        break;
    }
    // A snapshot of the folder, so the check below shows that open created nothing, not even a
    // temporary file.
    const QStringList before = entriesOf(dir.path());

    fbx::FileSink sink;
    QVERIFY(!sink.open(path.toStdString()));
    QVERIFY(!sink.isOpen());
    QCOMPARE(QString::fromStdString(sink.errorText()), reason);
    QCOMPARE(entriesOf(dir.path()), before);
    if (target == Target::ReadOnlyFile)
        QCOMPARE(contentsOf(path), QByteArray("protected take"));
    // The folder itself stays empty, so no temporary file was made inside it.
    if (target == Target::Folder)
        QVERIFY(entriesOf(path).isEmpty());
}

void FbxFileSinkTest::longestNameIsWritten() {
    QTemporaryDir dir;
    // As long as a name may be on the usual file systems; the temporary file
    // beside it must not need a longer one.
    const QString target = dir.filePath(QString(251, QLatin1Char('t')) + ".fbx");
    fbx::FileSink sink;
    // A name of 255 characters must open; the temporary name the sink uses beside it must fit as
    // well.
    QVERIFY2(sink.open(target.toStdString()), sink.errorText().c_str());
    sink.stream() << "take";
    QVERIFY2(sink.commit(), sink.errorText().c_str());
    QCOMPARE(contentsOf(target), QByteArray("take"));
    // A single entry means the temporary file was renamed to the target, not left beside it.
    QCOMPARE(entriesOf(dir.path()).size(), 1);
}

void FbxFileSinkTest::staleTemporaryFileIsSkipped() {
    QTemporaryDir dir;
    const QString stale = dir.filePath(".fbx-stale");
    writeFile(stale, "left by a killed export");
    // Installs staleNameFirst for this scope; the earlier name function comes back when names is
    // destroyed.
    const fbx::ScopedTemporaryNameFunction names(&staleNameFirst);

    fbx::FileSink sink;
    const QString target = dir.filePath("take.fbx");
    QVERIFY2(sink.open(target.toStdString()), sink.errorText().c_str());
    sink.stream() << "new take";
    QVERIFY2(sink.commit(), sink.errorText().c_str());

    QCOMPARE(contentsOf(target), QByteArray("new take"));
    // The stale file keeps its contents: the sink chose another name rather than overwrite or
    // remove it.
    QCOMPARE(contentsOf(stale), QByteArray("left by a killed export"));
    // Only the stale file and the target remain, so the second temporary file was consumed by the
    // rename.
    QCOMPARE(entriesOf(dir.path()), (QStringList{".fbx-stale", "take.fbx"}));
}

void FbxFileSinkTest::syncing_data() {
    QTest::addColumn<SyncFailure>("failing");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<bool>("fileLeft");
    QTest::newRow("file and folder synced") << SyncFailure::None << true << true;
    // A file that failed to sync is not committed and is removed, so nothing is left under the
    // name.
    QTest::newRow("file sync fails") << SyncFailure::File << false << false;
    // The file is complete and stays; only its name may not survive a power cut.
    QTest::newRow("folder sync fails") << SyncFailure::Folder << false << true;
}

void FbxFileSinkTest::syncing() {
    QFETCH(SyncFailure, failing);
    QFETCH(bool, committed);
    QFETCH(bool, fileLeft);

    // Reset for each row, because the static counters would otherwise carry over from the row
    // before.
    SyncRecorder::failing = failing;
    SyncRecorder::filesSynced = 0;
    SyncRecorder::foldersSynced = 0;
    // Routes the sink's syncs through SyncRecorder until this scope ends.
    const fbx::ScopedSyncFunction sync(&SyncRecorder::sync);

    QTemporaryDir dir;
    const QString target = dir.filePath("take.fbx");
    fbx::FileSink sink;
    QVERIFY(sink.open(target.toStdString()));
    sink.stream() << "take";
    // The data row says whether commit must succeed.
    QCOMPARE(sink.commit(), committed);

    if (committed) {
        // A successful commit syncs the file once and the folder holding it once.
        QCOMPARE(SyncRecorder::filesSynced, 1);
        QCOMPARE(SyncRecorder::foldersSynced, 1);
    } else {
        // Either sync failure is reported with EIO's text.
        QCOMPARE(QString::fromStdString(sink.errorText()), QString(std::strerror(EIO)));
    }
    QCOMPARE(entriesOf(dir.path()), fileLeft ? QStringList{"take.fbx"} : QStringList{});
    if (fileLeft)
        QCOMPARE(contentsOf(target), QByteArray("take"));
}

// Generates main for a test without a GUI application; the .moc include follows because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(FbxFileSinkTest)
#include "FbxFileSinkTest.moc"
