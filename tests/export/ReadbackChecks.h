#pragma once

// Small pieces the writer tests share: a file's first bytes, the rotation a
// reader that applies pivots correctly gives the camera node, and a test
// file name from the running QtTest row.

#include <QByteArray>
#include <QString>
#include <glm/gtc/quaternion.hpp>

namespace checks {

QByteArray fileHead(const QString &path, int bytes);
bool looksBinaryFbx(const QString &path);

// Lcl Rotation (x, y, z) in degrees, Euler order XYZ: Rz * Ry * Rx.
glm::dquat eulerXyz(double xDegrees, double yDegrees, double zDegrees);
// The camera node's post-rotation (0, -90, 0) enters the node's transform
// inverted: R * Rpost^-1.
glm::dquat withCameraPostRotation(const glm::dquat &rotation);
// 1 - |q1 . q2|: 0 when both describe the same rotation.
double rotationDistance(const glm::dquat &a, const glm::dquat &b);

// "binary Frames24" -> "binary_Frames24.fbx"
QString fileNameForRow(const char *prefix = "");

} // namespace checks
