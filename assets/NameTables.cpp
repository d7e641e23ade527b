/*
 * Maps numeric codes to display names for class ids, texture formats and audio types. Each table
 * is a constant array of code and name pairs sorted by code, and one binary-search helper serves
 * all three. classIdName and audioTypeName return an empty view for a code the table lacks.
 * textureFormatName falls back to the code in decimal.
 */
#include "assets/NameTables.h"

#include <algorithm>
#include <iterator>

namespace tarnwick {

namespace {

// A name of a code. The views point at string literals, so returned names stay valid for the life
// of the program.
struct NameEntry {
    int32_t code;
    std::string_view name;
};

// Unity's serialized class ids.
constexpr NameEntry classNames[] = {
    {1, "GameObject"}, {2, "Component"}, {3, "LevelGameManager"}, {4, "Transform"},
    {5, "TimeManager"}, {6, "GlobalGameManager"}, {7, "GameManager"}, {8, "Behaviour"},
    {9, "GameManager"}, {11, "AudioManager"}, {12, "ParticleAnimator"}, {13, "InputManager"},
    {15, "EllipsoidParticleEmitter"}, {17, "Pipeline"}, {18, "EditorExtension"},
    {19, "Physics2DSettings"}, {20, "Camera"}, {21, "Material"}, {23, "MeshRenderer"},
    {25, "Renderer"}, {26, "ParticleRenderer"}, {27, "Texture"}, {28, "Texture2D"}, {29, "Scene"},
    {30, "RenderManager"}, {31, "PipelineManager"}, {33, "MeshFilter"}, {35, "GameManager"},
    {41, "OcclusionPortal"}, {43, "Mesh"}, {45, "Skybox"}, {46, "GameManager"},
    {47, "QualitySettings"}, {48, "Shader"}, {49, "TextAsset"}, {52, "NotificationManager"},
    {54, "Rigidbody"}, {55, "PhysicsManager"}, {56, "Collider"}, {57, "Joint"},
    {59, "HingeJoint"}, {63, "GameManager"}, {64, "MeshCollider"}, {65, "BoxCollider"},
    {71, "AnimationManager"}, {74, "AnimationClip"}, {75, "ConstantForce"},
    {76, "WorldParticleCollider"}, {78, "TagManager"}, {81, "AudioListener"}, {82, "AudioSource"},
    {83, "AudioClip"}, {84, "RenderTexture"}, {87, "MeshParticleEmitter"},
    {88, "ParticleEmitter"}, {89, "Cubemap"}, {90, "Avatar"}, {91, "AnimatorController"},
    {92, "GUILayer"}, {94, "ScriptMapper"}, {95, "Animator"}, {96, "TrailRenderer"},
    {98, "DelayedCallManager"}, {102, "TextMesh"}, {104, "RenderSettings"}, {108, "Light"},
    {109, "CGProgram"}, {111, "Animation"}, {114, "MonoBehaviour"}, {115, "MonoScript"},
    {116, "MonoManager"}, {117, "Texture3D"}, {119, "Projector"}, {120, "LineRenderer"},
    {121, "Flare"}, {122, "Halo"}, {123, "LensFlare"}, {124, "FlareLayer"}, {125, "HaloLayer"},
    {126, "NavMeshLayers"}, {127, "HaloManager"}, {128, "Font"}, {129, "PlayerSettings"},
    {130, "NamedObject"}, {131, "GUITexture"}, {132, "GUIText"}, {133, "GUIElement"},
    {134, "PhysicMaterial"}, {135, "SphereCollider"}, {136, "CapsuleCollider"},
    {137, "SkinnedMeshRenderer"}, {138, "FixedJoint"}, {140, "RaycastCollider"},
    {141, "BuildSettings"}, {142, "AssetBundle"}, {143, "CharacterController"},
    {144, "CharacterJoint"}, {145, "SpringJoint"}, {146, "WheelCollider"},
    {147, "ResourceManager"}, {148, "NetworkView"}, {149, "NetworkManager"}, {150, "PreloadData"},
    {152, "MovieTexture"}, {153, "ConfigurableJoint"}, {154, "TerrainCollider"},
    {155, "MasterServerInterface"}, {156, "TerrainData"}, {157, "LightmapSettings"},
    {158, "WebCamTexture"}, {159, "EditorSettings"}, {160, "InteractiveCloth"},
    {161, "ClothRenderer"}, {163, "SkinnedCloth"}, {164, "AudioReverbFilter"},
    {165, "AudioHighPassFilter"}, {166, "AudioChorusFilter"}, {167, "AudioReverbZone"},
    {168, "AudioEchoFilter"}, {169, "AudioLowPassFilter"}, {170, "AudioDistortionFilter"},
    {180, "AudioBehaviour"}, {181, "AudioFilter"}, {182, "WindZone"}, {183, "Cloth"},
    {184, "SubstanceArchive"}, {185, "ProceduralMaterial"}, {186, "ProceduralTexture"},
    {191, "OffMeshLink"}, {192, "OcclusionArea"}, {193, "Tree"}, {194, "NavMesh"},
    {195, "NavMeshAgent"}, {196, "NavMeshSettings"}, {197, "LightProbeCloud"},
    {198, "ParticleSystem"}, {199, "ParticleSystemRenderer"}, {205, "LODGroup"},
    {208, "NavMeshObstacle"}, {220, "LightProbeGroup"}, {1001, "Prefab"},
    {1002, "EditorExtensionImpl"}, {1003, "AssetImporter"}, {1004, "AssetDatabase"},
    {1005, "Mesh3DSImporter"}, {1006, "TextureImporter"}, {1007, "ShaderImporter"},
    {1020, "AudioImporter"}, {1026, "HierarchyState"}, {1027, "GUIDSerializer"},
    {1028, "AssetMetaData"}, {1029, "DefaultAsset"}, {1030, "DefaultImporter"},
    {1031, "TextScriptImporter"}, {1034, "NativeFormatImporter"}, {1035, "MonoImporter"},
    {1037, "AssetServerCache"}, {1038, "LibraryAssetImporter"}, {1040, "ModelImporter"},
    {1041, "FBXImporter"}, {1042, "TrueTypeFontImporter"}, {1044, "MovieImporter"},
    {1045, "EditorBuildSettings"}, {1046, "DDSImporter"}, {1048, "InspectorExpandedState"},
    {1049, "AnnotationManager"}, {1050, "MonoAssemblyImporter"},
    {1051, "EditorUserBuildSettings"}, {1052, "PVRImporter"}, {1112, "SubstanceImporter"},
};

// Codes run from 1 to 59 without gaps. A code marked UNUSED returns that text, not the decimal
// fallback. Codes below 1 or above 59 get the fallback.
constexpr NameEntry textureFormatNames[] = {
    {1, "Alpha8"}, {2, "ARGB4444"}, {3, "RGB24"}, {4, "RGBA32"}, {5, "ARGB32"}, {6, "UNUSED06"},
    {7, "RGB565"}, {8, "UNUSED08"}, {9, "UNUSED09"}, {10, "DXT1"}, {11, "UNUSED11"}, {12, "DXT5"},
    {13, "RGBA4444"}, {14, "UNUSED14"}, {15, "UNUSED15"}, {16, "UNUSED16"}, {17, "UNUSED17"},
    {18, "UNUSED18"}, {19, "UNUSED19"}, {20, "WiiI4"}, {21, "WiiI8"}, {22, "WiiIA4"},
    {23, "WiiIA8"}, {24, "WiiRGB565"}, {25, "WiiRGB5A3"}, {26, "WiiRGBA8"}, {27, "WiiCMPR"},
    {28, "UNUSED28"}, {29, "UNUSED29"}, {30, "PVRTC_RGB2"}, {31, "PVRTC_RGBA2"},
    {32, "PVRTC_RGB4"}, {33, "PVRTC_RGBA4"}, {34, "ETC_RGB4"}, {35, "ATC_RGB4"},
    {36, "ATC_RGBA8"}, {37, "BGRA32"}, {38, "ATF_RGB_DXT1"}, {39, "ATF_RGBA_JPG"},
    {40, "ATF_RGB_JPG"}, {41, "EAC_R"}, {42, "EAC_R_SIGNED"}, {43, "EAC_RG"},
    {44, "EAC_RG_SIGNED"}, {45, "ETC2_RGB4"}, {46, "ETC2_RGB4_PUNCHTHROUGH_ALPHA"},
    {47, "ETC2_RGBA8"}, {48, "ASTC_RGB_4x4"}, {49, "ASTC_RGB_5x5"}, {50, "ASTC_RGB_6x6"},
    {51, "ASTC_RGB_8x8"}, {52, "ASTC_RGB_10x10"}, {53, "ASTC_RGB_12x12"}, {54, "ASTC_RGBA_4x4"},
    {55, "ASTC_RGBA_5x5"}, {56, "ASTC_RGBA_6x6"}, {57, "ASTC_RGBA_8x8"}, {58, "ASTC_RGBA_10x10"},
    {59, "ASTC_RGBA_12x12"},
};

// Codes run from 1 to 24 without gaps. For any other code, audioTypeName returns an empty view.
constexpr NameEntry audioTypeNames[] = {
    {1, "UNKNOWN"}, {2, "ACC"}, {3, "AIFF"}, {4, "UNUSED04"}, {5, "UNUSED05"}, {6, "UNUSED06"},
    {7, "UNUSED07"}, {8, "UNUSED08"}, {9, "GCADPCM"}, {10, "IT"}, {11, "UNUSED11"}, {12, "MOD"},
    {13, "MPEG"}, {14, "OGGVORBIS"}, {15, "UNUSED15"}, {16, "UNUSED16"}, {17, "S3M"},
    {18, "UNUSED18"}, {19, "UNUSED19"}, {20, "WAV"}, {21, "XM"}, {22, "XMA"}, {23, "UNUSED23"},
    {24, "AUDIOQUEUE"},
};

// Binary search over a sorted table. lower_bound gives the first entry whose code is not below
// `code`, and that entry counts only if its code matches. For example, code 10 in classNames lands
// on {11, ...}, which does not match, so the result is empty. A code above the last entry lands on
// end.
template <std::size_t N>
std::string_view lookup(const NameEntry (&table)[N], int32_t code) {
    const auto* found = std::lower_bound(std::begin(table), std::end(table), code,
                                         [](const NameEntry& e, int32_t c) { return e.code < c; });
    return found != std::end(table) && found->code == code ? found->name : std::string_view{};
}

} // namespace

// A code the table lacks returns an empty view, not a number.
std::string_view classIdName(int32_t id) { return lookup(classNames, id); }

std::string textureFormatName(int32_t code) {
    const std::string_view name = lookup(textureFormatNames, code);
    // The result is a std::string because the fallback text has to be built. For example, code 60
    // is past the table and becomes "60".
    return name.empty() ? std::to_string(code) : std::string(name);
}

std::string_view audioTypeName(int32_t code) { return lookup(audioTypeNames, code); }

} // namespace tarnwick
