/*
 * Sets up a camera attribute with the full camera property list, then caches pointers to the
 * properties it exposes, looked up by name. The setters write through those pointers. Sizes and
 * distances pass through atLeast, enums are stored as their int values, and the film width and
 * height setters recompute FilmAspectRatio from both stored sizes.
 */
#include "scene/FbxCamera.h"

#include "scene/FbxClassProperties.h"
#include "scene/FbxSceneObjects.h"

namespace fbx {

namespace {

// NaN falls to the minimum as well: every reader divides by these sizes.
double atLeast(double value, double minimum) {
    // Positive infinity passes unchanged, since it compares above any minimum.
    return value >= minimum ? value : minimum;
}

} // namespace

Camera::Camera(SceneObjects &scene, std::string name)
    : NodeAttribute(scene.manager(), &scene, std::move(name)) {
    addClassProperties(cameraProperties());
    // These lookups must follow addClassProperties; each name looked up here is in
    // cameraProperties.
    nearPlane_ = findProperty("NearPlane");
    farPlane_ = findProperty("FarPlane");
    filmFormatIndex_ = findProperty("FilmFormatIndex");
    apertureMode_ = findProperty("ApertureMode");
    aspectRatioMode_ = findProperty("AspectRatioMode");
    aspectWidth_ = findProperty("AspectWidth");
    aspectHeight_ = findProperty("AspectHeight");
    filmWidth_ = findProperty("FilmWidth");
    filmHeight_ = findProperty("FilmHeight");
    filmAspectRatio_ = findProperty("FilmAspectRatio");
    filmOffsetX_ = findProperty("FilmOffsetX");
    filmOffsetY_ = findProperty("FilmOffsetY");
    focalLength_ = findProperty("FocalLength");
    focusDistance_ = findProperty("FocusDistance");
    focusSource_ = findProperty("FocusSource");
    showTimeCode_ = findProperty("ShowTimeCode");
}

Camera *Camera::create(SceneObjects &scene, std::string name) {
    return scene.adoptObject(std::make_unique<Camera>(scene, std::move(name)));
}

void Camera::setNearPlane(double distance) {
    nearPlane_->set(atLeast(distance, kMinClipDistance), DataType::Number);
}

void Camera::setFarPlane(double distance) {
    farPlane_->set(atLeast(distance, kMinClipDistance), DataType::Number);
}

void Camera::setApertureFormat(ApertureFormat format) {
    filmFormatIndex_->set(static_cast<int>(format), DataType::Enum);
}

void Camera::setApertureMode(ApertureMode mode) {
    apertureMode_->set(static_cast<int>(mode), DataType::Enum);
}

void Camera::setAspect(AspectRatioMode mode, double width, double height) {
    aspectRatioMode_->set(static_cast<int>(mode), DataType::Enum);
    // The mode is stored as given; only the width and height are raised to kMinAspectSize.
    aspectWidth_->set(atLeast(width, kMinAspectSize), DataType::Number);
    aspectHeight_->set(atLeast(height, kMinAspectSize), DataType::Number);
}

void Camera::setApertureWidth(double inches) {
    filmWidth_->set(atLeast(inches, kMinFilmSize), DataType::Number);
    // Divides the stored, already clamped values: a width of 0 is stored as 0.0001, which gives
    // 0.0001 / 0.612 ≈ 0.000163 with the default height.
    filmAspectRatio_->set(filmWidth_->value().toDouble() / filmHeight_->value().toDouble(),
                          DataType::Number);
}

void Camera::setApertureHeight(double inches) {
    filmHeight_->set(atLeast(inches, kMinFilmSize), DataType::Number);
    // Same recomputation, with the new height as divisor; a height of 0 is stored as 0.0001 before
    // the division.
    filmAspectRatio_->set(filmWidth_->value().toDouble() / filmHeight_->value().toDouble(),
                          DataType::Number);
}

} // namespace fbx
