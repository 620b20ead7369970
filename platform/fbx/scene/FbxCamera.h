#pragma once

// The camera attribute. Its setters keep values within the layer's bounds, so
// that a camera set up from zero sizes still yields a file every reader opens:
// AspectWidth/AspectHeight and FilmWidth/FilmHeight are at least
// kMinAspectSize and kMinFilmSize, NearPlane and FarPlane at least
// kMinClipDistance. Everything else passes as given.

#include "scene/FbxNode.h"

#include <string>

namespace fbx {

// FilmFormatIndex. Custom is the one under which the film size is the
// camera's own FilmWidth and FilmHeight; the layer records the others as
// given and does not change the film size for them.
enum class ApertureFormat {
    Custom = 0,
    Theatrical16mm = 1,
    Super16mm = 2,
    Academy35mm = 3,
    TvProjection35mm = 4,
    FullAperture35mm = 5,
    Projection185_35mm = 6,
    Anamorphic35mm = 7,
    Projection70mm = 8,
    VistaVision = 9,
    DynaVision = 10,
    Imax = 11,
};

// ApertureMode: how the field of view is given.
enum class ApertureMode { HorizAndVert = 0, Horizontal = 1, Vertical = 2, FocalLength = 3 };

// AspectRatioMode.
enum class AspectRatioMode {
    WindowSize = 0,
    FixedRatio = 1,
    FixedResolution = 2,
    FixedWidth = 3,
    FixedHeight = 4,
};

// FocusSource.
enum class FocusDistanceSource { CameraInterest = 0, SpecificDistance = 1 };

class Camera : public NodeAttribute {
public:
    static constexpr double kMinAspectSize = 1.0;    // pixels
    static constexpr double kMinFilmSize = 0.0001;   // inches
    static constexpr double kMinClipDistance = 1e-6; // scene units

    static Camera *create(SceneObjects &scene, std::string name);
    ObjectKind kind() const override { return ObjectKind::Camera; }
    const char *attributeType() const override { return "Camera"; }

    void setNearPlane(double distance);
    void setFarPlane(double distance);
    void setApertureFormat(ApertureFormat format);
    void setApertureMode(ApertureMode mode);
    // AspectRatioMode, AspectWidth and AspectHeight.
    void setAspect(AspectRatioMode mode, double width, double height);
    // FilmWidth / FilmHeight in inches; FilmAspectRatio follows them.
    void setApertureWidth(double inches);
    void setApertureHeight(double inches);

    Property &nearPlane() { return *nearPlane_; }
    Property &farPlane() { return *farPlane_; }
    Property &filmFormatIndex() { return *filmFormatIndex_; }
    Property &apertureMode() { return *apertureMode_; }
    Property &aspectRatioMode() { return *aspectRatioMode_; }
    Property &aspectWidth() { return *aspectWidth_; }
    Property &aspectHeight() { return *aspectHeight_; }
    Property &filmWidth() { return *filmWidth_; }
    Property &filmHeight() { return *filmHeight_; }
    Property &filmAspectRatio() { return *filmAspectRatio_; }
    Property &filmOffsetX() { return *filmOffsetX_; }
    Property &filmOffsetY() { return *filmOffsetY_; }
    Property &focalLength() { return *focalLength_; }
    Property &focusDistance() { return *focusDistance_; }
    Property &focusSource() { return *focusSource_; }
    Property &showTimeCode() { return *showTimeCode_; }

    Camera(SceneObjects &scene, std::string name);

private:
    Property *nearPlane_;
    Property *farPlane_;
    Property *filmFormatIndex_;
    Property *apertureMode_;
    Property *aspectRatioMode_;
    Property *aspectWidth_;
    Property *aspectHeight_;
    Property *filmWidth_;
    Property *filmHeight_;
    Property *filmAspectRatio_;
    Property *filmOffsetX_;
    Property *filmOffsetY_;
    Property *focalLength_;
    Property *focusDistance_;
    Property *focusSource_;
    Property *showTimeCode_;
};

} // namespace fbx
