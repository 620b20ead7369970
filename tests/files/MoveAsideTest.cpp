// Moving an earlier file aside: the first free "previous" name beside it, every other file
// (and a folder under the name) left as it was, and a move that cannot be made leaving the earlier
// file untouched under its name.

#include "MoveAside.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A name as long as the usual file systems allow: no room for a number in it.
const QString kLongestName = QString(251, QLatin1Char('L')) + QStringLiteral(".fbx");

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every entry under `root` by its relative name, folders with a trailing "/", each file with its
// contents.
QMap<QString, QByteArray> treeOf(const QString &root) {
    QMap<QString, QByteArray> tree;
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = QDir(root).relativeFilePath(path);
        if (entries.fileInfo().isDir())
            tree.insert(name + QLatin1Char('/'), QByteArray());
        else
            tree.insert(name, contentsOf(path));
    }
    return tree;
}

} // namespace

class MoveAsideTest : public QObject {
    Q_OBJECT
private slots:
    void earlierFileIsMovedToTheFirstFreeName_data();
    void earlierFileIsMovedToTheFirstFreeName();
};

void MoveAsideTest::earlierFileIsMovedToTheFirstFreeName_data() {
    // Names ending in "/" are folders; every file holds "was <its name>".
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("movedTo"); // "" when nothing moved
    QTest::addColumn<int>("error");       // 0 when the move was made or not needed

    QTest::newRow("no earlier file")
        << QStringList{"Take_2.fbx"} << "Take_3.fbx" << false << "" << 0;
    QTest::newRow("earlier file takes the first number")
        << QStringList{"Take_3.fbx"} << "Take_3.fbx" << false << "Take_3.previous-1.fbx" << 0;
    QTest::newRow("taken numbers are skipped")
        << QStringList{"Take_3.jpg", "Take_3.previous-1.jpg", "Take_3.previous-2.jpg"}
        << "Take_3.jpg" << false << "Take_3.previous-3.jpg" << 0;
    QTest::newRow("a free lower number is used first")
        << QStringList{"Take_3.fbx", "Take_3.previous-2.fbx"} << "Take_3.fbx" << false
        << "Take_3.previous-1.fbx" << 0;
    QTest::newRow("name without an extension")
        << QStringList{"notes"} << "notes" << false << "notes.previous-1" << 0;
    QTest::newRow("hidden name without an extension")
        << QStringList{".hidden"} << ".hidden" << false << ".hidden.previous-1" << 0;
    QTest::newRow("a dot in the folder's name only")
        << QStringList{"a.b/", "a.b/take"} << "a.b/take" << false << "a.b/take.previous-1" << 0;
    QTest::newRow("a folder under the name stays")
        << QStringList{"Take_3.jpg/"} << "Take_3.jpg" << false << "" << 0;
    QTest::newRow("no room for the number in the name")
        << QStringList{kLongestName} << kLongestName << false << "" << ENAMETOOLONG;
    QTest::newRow("read-only folder")
        << QStringList{"Take_3.fbx"} << "Take_3.fbx" << true << "" << EACCES;
}

void MoveAsideTest::earlierFileIsMovedToTheFirstFreeName() {
    QFETCH(QStringList, existing);
    QFETCH(QString, target);
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, movedTo);
    QFETCH(int, error);
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("a privileged process may write into a read-only folder");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : existing) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            continue;
        }
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("was " + name.toUtf8()) > 0);
    }
    QMap<QString, QByteArray> before = treeOf(dir.path());
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QString targetPath = dir.filePath(target);

    const files::MoveAsideResult result =
        files::moveEarlierFileAside(QFile::encodeName(targetPath).toStdString());
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(result.ok, error == 0);
    QCOMPARE(QString::fromStdString(result.error),
             error == 0 ? QString()
                        : QStringLiteral("cannot move the earlier file aside: ") +
                              QString::fromLocal8Bit(std::strerror(error)));
    QCOMPARE(QString::fromStdString(result.movedTo),
             movedTo.isEmpty() ? QString() : dir.filePath(movedTo));

    // Nothing deleted, nothing made, nothing changed but the one name.
    if (!movedTo.isEmpty())
        before.insert(movedTo, before.take(target));
    QCOMPARE(treeOf(dir.path()), before);
}

QTEST_GUILESS_MAIN(MoveAsideTest)
#include "MoveAsideTest.moc"
