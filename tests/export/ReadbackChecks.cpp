/*
 * Stateless helpers for writer tests: file header checks, reference rotations for the camera node,
 * and file names derived from the running QtTest row.
 */
#include "ReadbackChecks.h"

#include <QFile>
#include <QtTest>
#include <cmath>

namespace checks {

QByteArray fileHead(const QString &path, int bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(bytes);
}

bool looksBinaryFbx(const QString &path) {
    // The explicit length of 21 keeps the trailing NUL; an unreadable or shorter file compares
    // unequal.
    static const QByteArray magic("Kaydara FBX Binary  \0", 21);
    return fileHead(path, magic.size()) == magic;
}

glm::dquat eulerXyz(double xDegrees, double yDegrees, double zDegrees) {
    const glm::dquat x = glm::angleAxis(glm::radians(xDegrees), glm::dvec3(1, 0, 0));
    const glm::dquat y = glm::angleAxis(glm::radians(yDegrees), glm::dvec3(0, 1, 0));
    const glm::dquat z = glm::angleAxis(glm::radians(zDegrees), glm::dvec3(0, 0, 1));
    // In z * y * x, the X rotation is applied to a vector first.
    return z * y * x;
}

glm::dquat withCameraPostRotation(const glm::dquat &rotation) {
    return rotation * glm::angleAxis(glm::radians(90.0), glm::dvec3(0, 1, 0));
}

double rotationDistance(const glm::dquat &a, const glm::dquat &b) {
    // The absolute value is taken because q and -q describe the same rotation; two equal rotations
    // give 0.
    return 1.0 - std::abs(glm::dot(a, b));
}

QString fileNameForRow(const char *prefix) {
    QString tag = QString::fromUtf8(QTest::currentDataTag());
    for (QChar &c : tag) {
        // Every non-alphanumeric character, spaces included, becomes an underscore.
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return QString::fromUtf8(prefix) + tag + QStringLiteral(".fbx");
}

} // namespace checks
