#pragma once
// A camera: perspective projection looking along its node's +z (x right, y up on screen),
// clear colour, and a viewport rectangle as fractions of the target (0,0 bottom-left).
// Cameras draw in ascending depth.
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace rv {

enum class CameraClear { Color, DepthOnly, Nothing };

class Camera : public Component {
public:
    /// Listed by the engine while active and enabled (the renderer reads the list each frame).
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClear clearFlags = CameraClear::Color;
    float depth = 0;
    float rectX = 0, rectY = 0, rectWidth = 1, rectHeight = 1;

    /// World to eye space (GL convention: the eye looks along -z); scale of the node ignored.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    /// Width over height of the viewport on a target of that size.
    float aspectFor(int targetWidth, int targetHeight) const;

    /// The first enabled camera on an active node tagged "MainCamera", or nullptr.
    static Camera* main();

    // Scene-file form of clearFlags: 0 colour, 1 depth only, 2 nothing.
    int clearFlagsValue() const { return static_cast<int>(clearFlags); }
    void setClearFlagsValue(int v);
};

} // namespace rv
