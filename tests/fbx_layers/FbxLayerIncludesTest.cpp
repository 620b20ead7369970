// Reads the sources of the FBX layer and of the writers and checks the
// includes between them: each layer includes only itself and the layers
// below it, no two units (a header with its source) include each other
// through any chain, and the writers include the public header only.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <map>
#include <set>

namespace {

// A layer's position is its height: an include may go only to a layer of equal or lower index.
const QStringList kLayers = {"format", "scene", "document"}; // bottom first
// Matches quoted includes at the start of a line with at most one folder part; group 2 is the
// folder, group 3 the header's base name. Angle-bracket includes and deeper paths don't match.
const QRegularExpression kInclude(QStringLiteral("^#include \"((\\w+)/)?(\\w+)\\.h\""),
                                  QRegularExpression::MultilineOption);

// One include that was found: from which unit and layer to which unit and folder.
struct Include {
    QString fromUnit;
    // Empty when the including file's folder is not one of kLayers.
    QString fromLayer;
    QString toUnit;
    QString toLayer; // "" for a header outside the three layers
};

QString unitOf(const QString &path) {
    // completeBaseName maps "Foo.h" and "Foo.cpp" to the same unit, "Foo".
    return QFileInfo(path).completeBaseName();
}

std::vector<Include> includesUnder(const QString &root) {
    std::vector<Include> found;
    // Visits every .h and .cpp file in every subfolder of root.
    QDirIterator files(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        // Files that can't be opened are skipped.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The layer is the name of the file's own folder.
        const QString layer = QFileInfo(path).dir().dirName();
        auto matches = kInclude.globalMatch(QString::fromUtf8(file.readAll()));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            found.push_back({unitOf(path), kLayers.contains(layer) ? layer : QString(),
                             match.captured(3), match.captured(2)});
        }
    }
    return found;
}

} // namespace

class FbxLayerIncludesTest : public QObject {
    Q_OBJECT

private slots:
    void layersIncludeOnlyDownwards();
    void unitsIncludeNoCircle();
    void writersIncludeThePublicHeaderOnly();
};

void FbxLayerIncludesTest::layersIncludeOnlyDownwards() {
    const std::vector<Include> includes = includesUnder(QStringLiteral(FBX_LAYER_DIR));
    // An empty result would mean no sources were found, which would let every check pass.
    QVERIFY(!includes.empty());
    QStringList upward;
    for (const Include &include : includes) {
        // An include from or to a file outside the layers has no rank to compare.
        if (include.fromLayer.isEmpty() || include.toLayer.isEmpty())
            continue;
        // For example, format (index 0) including scene/X (index 1) goes upward. A toLayer not in
        // kLayers has index -1 and never counts.
        if (kLayers.indexOf(include.toLayer) > kLayers.indexOf(include.fromLayer))
            upward << include.fromLayer + "/" + include.fromUnit + " -> " + include.toLayer + "/" +
                          include.toUnit;
    }
    QVERIFY2(upward.isEmpty(), qPrintable(upward.join(", ")));
}

void FbxLayerIncludesTest::unitsIncludeNoCircle() {
    std::map<QString, std::set<QString>> edges;
    for (const Include &include : includesUnder(QStringLiteral(FBX_LAYER_DIR))) {
        // A header included by its own source is not an edge.
        if (include.fromUnit != include.toUnit)
            edges[include.fromUnit].insert(include.toUnit);
    }
    // Depth-first search; a unit met again while still on the path closes a circle.
    enum class Mark { OnPath, Done };
    std::map<QString, Mark> marks;
    QStringList path;
    QString circle;
    // Returns false at the first circle, leaving it in circle; for example, path A, B, C with an
    // edge C -> A gives "A -> B -> C -> A".
    std::function<bool(const QString &)> visit = [&](const QString &unit) {
        marks[unit] = Mark::OnPath;
        path << unit;
        for (const QString &next : edges[unit]) {
            const auto mark = marks.find(next);
            if (mark != marks.end() && mark->second == Mark::OnPath) {
                circle = path.mid(path.indexOf(next)).join(" -> ") + " -> " + next;
                return false;
            }
            // Units already Done are not entered again, because their edges were fully searched.
            if (mark == marks.end() && !visit(next))
                return false;
        }
        path.removeLast();
        marks[unit] = Mark::Done;
        return true;
    };
    // Starts a search from every unit not yet reached, so separate groups are all checked.
    for (const auto &entry : edges) {
        if (!marks.count(entry.first))
            QVERIFY2(visit(entry.first), qPrintable(circle));
    }
}

void FbxLayerIncludesTest::writersIncludeThePublicHeaderOnly() {
    QStringList inside;
    for (const Include &include : includesUnder(QStringLiteral(WRITERS_DIR))) {
        // Any include whose folder part names one of the layers is flagged, whatever the header.
        if (kLayers.contains(include.toLayer))
            inside << include.fromUnit + " -> " + include.toLayer + "/" + include.toUnit;
    }
    QVERIFY2(inside.isEmpty(), qPrintable(inside.join(", ")));
}

// Generates main for a test without a GUI application; the .moc include is needed for the Q_OBJECT
// class declared here.
QTEST_GUILESS_MAIN(FbxLayerIncludesTest)
#include "FbxLayerIncludesTest.moc"
