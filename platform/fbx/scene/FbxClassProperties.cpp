/*
 * Builds the default property lists of global settings, nodes, cameras, animation stacks and
 * layers. Each list is a function-local static, filled on the first call and then returned by
 * reference; constructors such as Camera's and AnimLayer's pass these lists to addClassProperties.
 * Small helpers turn a name and a value into a PropertySpec, with the data type, type string,
 * second string and flags that belong together, so each entry is one call. Entries that fit no
 * helper are written out in braces.
 */
#include "scene/FbxClassProperties.h"

// Defaults follow what files written for these classes carry in their
// templates; the camera and node lists are the full class lists, so readers
// that ignore templates still find every value on the object.

namespace fbx {

namespace {

// PropertySpec holds flags as a plain bit mask, so the enum flag is converted once here.
constexpr std::uint32_t kAnimatable = static_cast<std::uint32_t>(PropertyFlag::Animatable);
constexpr std::uint32_t kNoFlags = 0;

// The fields, in order, are name, data type, the type string written to the file, a second string,
// flags and value; ownType puts the name in the third field as its file type.
PropertySpec boolean(const char *name, bool value) {
    return {name, DataType::Bool, "bool", "", kNoFlags, value};
}
// Integers carry "Integer" as their second string, while booleans and enumerations carry an empty
// one.
PropertySpec integer(const char *name, int value) {
    return {name, DataType::Integer, "int", "Integer", kNoFlags, value};
}
PropertySpec enumeration(const char *name, int value) {
    return {name, DataType::Enum, "enum", "", kNoFlags, value};
}
// Plain numbers are written as "double"/"Number" without flags; animatable ones switch to
// "Number"/"" and carry the Animatable flag. Camera's NearPlane, FarPlane and film sizes use the
// plain form.
PropertySpec number(const char *name, double value) {
    return {name, DataType::Number, "double", "Number", kNoFlags, value};
}
PropertySpec animatableNumber(const char *name, double value) {
    return {name, DataType::Number, "Number", "", kAnimatable, value};
}
// The three vector helpers share DataType::Vector and differ only in their type strings and, for
// animatableVector, the flag.
PropertySpec vector3D(const char *name, Double3 value) {
    return {name, DataType::Vector, "Vector3D", "Vector", kNoFlags, value};
}
PropertySpec animatableVector(const char *name, Double3 value) {
    return {name, DataType::Vector, "Vector", "", kAnimatable, value};
}
PropertySpec colorRGB(const char *name, Double3 value) {
    return {name, DataType::Vector, "ColorRGB", "Color", kNoFlags, value};
}
// References carry an empty value.
PropertySpec reference(const char *name) {
    return {name, DataType::Reference, "object", "", kNoFlags, {}};
}
// Time defaults are given in ticks and wrapped in Time, at Time::kTicksPerSecond ticks to the
// second.
PropertySpec time(const char *name, std::int64_t ticks) {
    return {name, DataType::Time, "KTime", "Time", kNoFlags, Time(ticks)};
}
PropertySpec text(const char *name, const char *value) {
    return {name, DataType::String, "KString", "", kNoFlags, value};
}
// A property whose file type is its own name (Lcl Translation, FieldOfView, ...).
PropertySpec ownType(const char *name, DataType type, std::uint32_t flags, PropertyValue value) {
    // The value is taken by value and moved into the spec.
    return {name, type, name, "", flags, std::move(value)};
}

} // namespace

const PropertySpecs &globalSettingsProperties() {
    // TimeMode 0 is TimeMode::DefaultMode, and the time span runs from 0 to Time::kTicksPerSecond
    // ticks, which is one second. TimeMarker is written out because no helper pairs
    // DataType::Reference with the "Compound" type string.
    static const PropertySpecs entries = {
        integer("UpAxis", 1),
        integer("UpAxisSign", 1),
        integer("FrontAxis", 2),
        integer("FrontAxisSign", 1),
        integer("CoordAxis", 0),
        integer("CoordAxisSign", 1),
        integer("OriginalUpAxis", -1),
        integer("OriginalUpAxisSign", 1),
        number("UnitScaleFactor", 1.0),
        number("OriginalUnitScaleFactor", 1.0),
        colorRGB("AmbientColor", {0.0, 0.0, 0.0}),
        text("DefaultCamera", "Producer Perspective"),
        enumeration("TimeMode", 0),
        enumeration("TimeProtocol", 2),
        enumeration("SnapOnFrameMode", 0),
        time("TimeSpanStart", 0),
        time("TimeSpanStop", Time::kTicksPerSecond),
        number("CustomFrameRate", -1.0),
        {"TimeMarker", DataType::Reference, "Compound", "", kNoFlags, {}},
        integer("CurrentTimeMarker", -1),
    };
    // Every call returns a reference to the same list.
    return entries;
}

const PropertySpecs &nodeProperties() {
    // Lcl Translation, Lcl Rotation and Lcl Scaling are the names curveNodeNameFor shortens to T,
    // R and S; being Vectors, they give curve nodes with three channels. Visibility, a Number,
    // gives one channel named after itself. Lcl Scaling, GeometricScaling and ScalingMax are the
    // only vectors here given 1.0 on each axis.
    static const PropertySpecs entries = {
        enumeration("QuaternionInterpolate", 0),
        vector3D("RotationOffset", {}),
        vector3D("RotationPivot", {}),
        vector3D("ScalingOffset", {}),
        vector3D("ScalingPivot", {}),
        boolean("TranslationActive", false),
        vector3D("TranslationMin", {}),
        vector3D("TranslationMax", {}),
        boolean("TranslationMinX", false),
        boolean("TranslationMinY", false),
        boolean("TranslationMinZ", false),
        boolean("TranslationMaxX", false),
        boolean("TranslationMaxY", false),
        boolean("TranslationMaxZ", false),
        enumeration("RotationOrder", 0),
        boolean("RotationSpaceForLimitOnly", false),
        number("RotationStiffnessX", 0.0),
        number("RotationStiffnessY", 0.0),
        number("RotationStiffnessZ", 0.0),
        number("AxisLen", 10.0),
        vector3D("PreRotation", {}),
        vector3D("PostRotation", {}),
        boolean("RotationActive", false),
        vector3D("RotationMin", {}),
        vector3D("RotationMax", {}),
        boolean("RotationMinX", false),
        boolean("RotationMinY", false),
        boolean("RotationMinZ", false),
        boolean("RotationMaxX", false),
        boolean("RotationMaxY", false),
        boolean("RotationMaxZ", false),
        enumeration("InheritType", 1), // RSrs: scaling does not shear children
        boolean("ScalingActive", false),
        vector3D("ScalingMin", {}),
        vector3D("ScalingMax", {1.0, 1.0, 1.0}),
        boolean("ScalingMinX", false),
        boolean("ScalingMinY", false),
        boolean("ScalingMinZ", false),
        boolean("ScalingMaxX", false),
        boolean("ScalingMaxY", false),
        boolean("ScalingMaxZ", false),
        vector3D("GeometricTranslation", {}),
        vector3D("GeometricRotation", {}),
        vector3D("GeometricScaling", {1.0, 1.0, 1.0}),
        number("MinDampRangeX", 0.0),
        number("MinDampRangeY", 0.0),
        number("MinDampRangeZ", 0.0),
        number("MaxDampRangeX", 0.0),
        number("MaxDampRangeY", 0.0),
        number("MaxDampRangeZ", 0.0),
        number("MinDampStrengthX", 0.0),
        number("MinDampStrengthY", 0.0),
        number("MinDampStrengthZ", 0.0),
        number("MaxDampStrengthX", 0.0),
        number("MaxDampStrengthY", 0.0),
        number("MaxDampStrengthZ", 0.0),
        number("PreferedAngleX", 0.0),
        number("PreferedAngleY", 0.0),
        number("PreferedAngleZ", 0.0),
        reference("LookAtProperty"),
        reference("UpVectorProperty"),
        boolean("Show", true),
        boolean("NegativePercentShapeSupport", true),
        integer("DefaultAttributeIndex", -1),
        boolean("Freeze", false),
        boolean("LODBox", false),
        ownType("Lcl Translation", DataType::Vector, kAnimatable, Double3{}),
        ownType("Lcl Rotation", DataType::Vector, kAnimatable, Double3{}),
        ownType("Lcl Scaling", DataType::Vector, kAnimatable, Double3{1.0, 1.0, 1.0}),
        ownType("Visibility", DataType::Number, kAnimatable, 1.0),
        ownType("Visibility Inheritance", DataType::Bool, kNoFlags, true),
    };
    return entries;
}

// Contains each of the sixteen names the Camera constructor looks up.
const PropertySpecs &cameraProperties() {
    // FilmAspectRatio is written as 0.816 / 0.612, the quotient the aperture setters would compute
    // from the default FilmWidth and FilmHeight. FilmFormatIndex 0 is ApertureFormat::Custom,
    // ApertureMode 2 is Vertical, AspectRatioMode 0 is WindowSize and FocusSource 0 is
    // CameraInterest. AspectWidth, AspectHeight, the film sizes, NearPlane and FarPlane all start
    // above the minimums the Camera setters enforce. BackgroundColor is written out because its
    // "Color" type string with the Animatable flag matches no helper.
    static const PropertySpecs entries = {
        colorRGB("Color", {0.8, 0.8, 0.8}),
        animatableVector("Position", {0.0, 0.0, -50.0}),
        animatableVector("UpVector", {0.0, 1.0, 0.0}),
        animatableVector("InterestPosition", {}),
        ownType("Roll", DataType::Number, kAnimatable, 0.0),
        ownType("OpticalCenterX", DataType::Number, kAnimatable, 0.0),
        ownType("OpticalCenterY", DataType::Number, kAnimatable, 0.0),
        {"BackgroundColor", DataType::Vector, "Color", "", kAnimatable, Double3{0.63, 0.63, 0.63}},
        animatableNumber("TurnTable", 0.0),
        boolean("DisplayTurnTableIcon", false),
        boolean("UseMotionBlur", false),
        boolean("UseRealTimeMotionBlur", true),
        animatableNumber("Motion Blur Intensity", 1.0),
        enumeration("AspectRatioMode", 0),
        number("AspectWidth", 320.0),
        number("AspectHeight", 200.0),
        number("PixelAspectRatio", 1.0),
        animatableNumber("FilmOffsetX", 0.0),
        animatableNumber("FilmOffsetY", 0.0),
        number("FilmWidth", 0.816),
        number("FilmHeight", 0.612),
        number("FilmAspectRatio", 0.816 / 0.612),
        number("FilmSqueezeRatio", 1.0),
        enumeration("FilmFormatIndex", 0),
        animatableNumber("PreScale", 1.0),
        animatableNumber("FilmTranslateX", 0.0),
        animatableNumber("FilmTranslateY", 0.0),
        animatableNumber("FilmRollPivotX", 0.0),
        animatableNumber("FilmRollPivotY", 0.0),
        animatableNumber("FilmRollValue", 0.0),
        enumeration("FilmRollOrder", 0),
        enumeration("ApertureMode", 2),
        enumeration("GateFit", 0),
        ownType("FieldOfView", DataType::Number, kAnimatable, 25.1149997711182),
        ownType("FieldOfViewX", DataType::Number, kAnimatable, 40.0),
        ownType("FieldOfViewY", DataType::Number, kAnimatable, 40.0),
        animatableNumber("FocalLength", 34.8932762167263),
        enumeration("CameraFormat", 0),
        boolean("UseFrameColor", false),
        colorRGB("FrameColor", {0.3, 0.3, 0.3}),
        boolean("ShowName", true),
        boolean("ShowInfoOnMoving", true),
        boolean("ShowGrid", true),
        boolean("ShowOpticalCenter", false),
        boolean("ShowAzimut", true),
        boolean("ShowTimeCode", false),
        boolean("ShowAudio", false),
        vector3D("AudioColor", {0.0, 1.0, 0.0}),
        number("NearPlane", 10.0),
        number("FarPlane", 4000.0),
        boolean("AutoComputeClipPanes", false),
        boolean("ViewCameraToLookAt", true),
        boolean("ViewFrustumNearFarPlane", false),
        enumeration("ViewFrustumBackPlaneMode", 2),
        animatableNumber("BackPlaneDistance", 4000.0),
        enumeration("BackPlaneDistanceMode", 1),
        enumeration("ViewFrustumFrontPlaneMode", 2),
        animatableNumber("FrontPlaneDistance", 10.0),
        enumeration("FrontPlaneDistanceMode", 1),
        boolean("LockMode", false),
        boolean("LockInterestNavigation", false),
        boolean("BackPlateFitImage", false),
        boolean("BackPlateCrop", false),
        boolean("BackPlateCenter", true),
        boolean("BackPlateKeepRatio", true),
        number("BackgroundAlphaTreshold", 0.5),
        boolean("ShowBackplate", true),
        animatableNumber("BackPlaneOffsetX", 0.0),
        animatableNumber("BackPlaneOffsetY", 0.0),
        animatableNumber("BackPlaneRotation", 0.0),
        animatableNumber("BackPlaneScaleX", 1.0),
        animatableNumber("BackPlaneScaleY", 1.0),
        reference("Background Texture"),
        boolean("FrontPlateFitImage", true),
        boolean("FrontPlateCrop", false),
        boolean("FrontPlateCenter", true),
        boolean("FrontPlateKeepRatio", true),
        number("Foreground Opacity", 1.0),
        boolean("ShowFrontplate", true),
        animatableNumber("FrontPlaneOffsetX", 0.0),
        animatableNumber("FrontPlaneOffsetY", 0.0),
        animatableNumber("FrontPlaneRotation", 0.0),
        animatableNumber("FrontPlaneScaleX", 1.0),
        animatableNumber("FrontPlaneScaleY", 1.0),
        reference("Foreground Texture"),
        boolean("DisplaySafeArea", false),
        boolean("DisplaySafeAreaOnRender", false),
        enumeration("SafeAreaDisplayStyle", 1),
        number("SafeAreaAspectRatio", 1.33333333333333),
        boolean("Use2DMagnifierZoom", false),
        animatableNumber("2D Magnifier Zoom", 100.0),
        animatableNumber("2D Magnifier X", 50.0),
        animatableNumber("2D Magnifier Y", 50.0),
        enumeration("CameraProjectionType", 0),
        number("OrthoZoom", 1.0),
        boolean("UseRealTimeDOFAndAA", false),
        boolean("UseDepthOfField", false),
        enumeration("FocusSource", 0),
        number("FocusAngle", 3.5),
        number("FocusDistance", 200.0),
        boolean("UseAntialiasing", false),
        number("AntialiasingIntensity", 0.77777),
        enumeration("AntialiasingMethod", 0),
        boolean("UseAccumulationBuffer", false),
        integer("FrameSamplingCount", 7),
        enumeration("FrameSamplingType", 1),
    };
    return entries;
}

const PropertySpecs &animStackProperties() {
    // All four stack times start at 0 ticks and the description is empty, so LocalStart equals
    // LocalStop until they are set.
    static const PropertySpecs entries = {
        text("Description", ""),   time("LocalStart", 0),    time("LocalStop", 0),
        time("ReferenceStart", 0), time("ReferenceStop", 0),
    };
    return entries;
}

const PropertySpecs &animLayerProperties() {
    // Weight starts at 100 and is the only animatable entry; Color starts at the same {0.8, 0.8,
    // 0.8} as the camera's Color.
    static const PropertySpecs entries = {
        animatableNumber("Weight", 100.0),
        boolean("Mute", false),
        boolean("Solo", false),
        boolean("Lock", false),
        colorRGB("Color", {0.8, 0.8, 0.8}),
        enumeration("BlendMode", 0),
        enumeration("RotationAccumulationMode", 0),
        enumeration("ScaleAccumulationMode", 0),
    };
    return entries;
}

} // namespace fbx
