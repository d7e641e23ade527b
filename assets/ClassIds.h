#pragma once

#include <cstdint>

namespace tarnwick {

// The class ids of the objects the system reads past their name (classIdName gives every name).
struct ClassId {
    static constexpr int32_t gameObject = 1;
    static constexpr int32_t material = 21;
    static constexpr int32_t texture2D = 28;
    static constexpr int32_t mesh = 43;
    static constexpr int32_t shader = 48;
    static constexpr int32_t textAsset = 49;
    static constexpr int32_t animationClip = 74;
    static constexpr int32_t audioClip = 83;
    static constexpr int32_t cubemap = 89;
    static constexpr int32_t monoBehaviour = 114;
    static constexpr int32_t monoScript = 115;
    static constexpr int32_t font = 128;
    static constexpr int32_t movieTexture = 152;
    static constexpr int32_t editorSettings = 159;
};

} // namespace tarnwick
