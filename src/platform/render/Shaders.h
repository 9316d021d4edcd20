#pragma once

// GLSL ES 3.00 sources of the renderer's programs: the same code runs on phones and desktops.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace ys::shaders {

/// A source with `names` defined right after its #version line: a variant of one program.
inline std::string withDefines(std::string_view source, std::span<const std::string_view> names) {
    const std::size_t line = source.find('\n') + 1;
    std::string out(source.substr(0, line));
    for (const std::string_view name : names) out += "#define " + std::string(name) + " 1\n";
    return out + std::string(source.substr(line));
}

/// The mesh program of the low tier: light worked out per vertex, and no shadow map (the
/// tier puts discs on the ground instead).
inline constexpr std::array<std::string_view, 2> kLowTierMesh{"YS_VERTEX_LIGHT", "YS_NO_SHADOW_MAP"};
/// The mesh program for materials with a picture. Most have none, and a software rasteriser
/// runs both sides of a branch on a uniform: the plain program leaves the texture read out.
inline constexpr std::array<std::string_view, 1> kTexturedMesh{"YS_TEXTURED"};
inline constexpr std::array<std::string_view, 3> kLowTierTexturedMesh{"YS_VERTEX_LIGHT", "YS_NO_SHADOW_MAP",
                                                                      "YS_TEXTURED"};

/// Shared by every 3D program: the world bend moves a world point sideways along the camera's
/// right by bend * depth^2, depth measured along the camera's forward.
#define YS_BEND_GLSL                                           \
    "uniform vec3 uCamPos;\n"                                  \
    "uniform vec3 uCamForward;\n"                              \
    "uniform vec3 uCamRight;\n"                                \
    "uniform float uBend;\n"                                   \
    "vec3 bendWorld(vec3 p) {\n"                               \
    "    float d = max(dot(p - uCamPos, uCamForward), 0.0);\n" \
    "    return p + uCamRight * (uBend * d * d);\n"            \
    "}\n"

inline constexpr const char* kMeshVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec2 aUv;\n"
    "layout(location = 3) in vec4 iModel0;\n"
    "layout(location = 4) in vec4 iModel1;\n"
    "layout(location = 5) in vec4 iModel2;\n"
    "layout(location = 6) in vec4 iModel3;\n"
    "layout(location = 7) in vec4 iColor;\n"
    "uniform mat4 uViewProjection;\n"
    "uniform mat4 uLightViewProjection;\n"
    "uniform float uShadowNormalOffset;\n" YS_BEND_GLSL
    "#ifdef YS_VERTEX_LIGHT\n"
    "uniform vec3 uLightDirection;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uAmbientSky;\n"
    "uniform vec3 uAmbientGround;\n"
    "out vec3 vAmbient;\n"
    "out vec3 vDirect;\n"
    "out float vRim;\n"
    "#endif\n"
    "out vec3 vNormal;\n"
    "out vec3 vWorld;\n"
    "#ifndef YS_NO_SHADOW_MAP\n"
    "out vec4 vShadow;\n"
    "#endif\n"
    "out vec2 vUv;\n"
    // A shape's colour is its instance's: the same at every corner, so not interpolated.
    "flat out vec4 vColor;\n"
    "void main() {\n"
    "    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);\n"
    "    vec4 world = model * vec4(aPosition, 1.0);\n"
    // Rotation times inverse scale, without a matrix inverse per vertex (no shear assumed).
    "    mat3 m = mat3(model);\n"
    "    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));\n"
    "    vNormal = m * (aNormal / max(scale2, vec3(1e-8)));\n"
    "    vWorld = world.xyz;\n"
    // Shadows are cast in the unbent world, so they stay on the surfaces that bend with them.
    // Looked up a little off the surface, along its normal: no self-shadowing stripes.
    "#ifndef YS_NO_SHADOW_MAP\n"
    "    vShadow = uLightViewProjection * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);\n"
    "#endif\n"
    "    vUv = aUv;\n"
    "    vColor = iColor;\n"
    // The same light as the pixels work out, once per corner: flat faces and small round
    // shapes look the same, and each pixel costs a texture and a shadow tap.
    "#ifdef YS_VERTEX_LIGHT\n"
    "    vec3 n = normalize(vNormal);\n"
    "    vAmbient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);\n"
    "    vDirect = uLightColor * max(dot(n, -uLightDirection) * 0.8 + 0.2, 0.0);\n"
    "    float edge = 1.0 - max(dot(n, normalize(uCamPos - world.xyz)), 0.0);\n"
    "    vRim = edge * edge * edge * 0.18;\n"
    "#endif\n"
    "    gl_Position = uViewProjection * vec4(bendWorld(world.xyz), 1.0);\n"
    "}\n";

inline constexpr const char* kMeshFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform sampler2D uTexture;\n"
    "#ifdef YS_VERTEX_LIGHT\n"
    "in vec3 vAmbient;\n"
    "in vec3 vDirect;\n"
    "in float vRim;\n"
    "#else\n"
    "uniform highp vec3 uCamPos;\n"
    "uniform vec3 uLightDirection;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uAmbientSky;\n"
    "uniform vec3 uAmbientGround;\n"
    "#endif\n"
    "uniform float uLit;\n"
    "uniform mediump sampler2DShadow uShadowMap;\n"
    "uniform float uShadowOn;\n"
    "in vec3 vNormal;\n"
    "in highp vec3 vWorld;\n"
    "#ifndef YS_NO_SHADOW_MAP\n"
    "in highp vec4 vShadow;\n"
    "#endif\n"
    "in vec2 vUv;\n"
    "flat in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    // One filtered tap: the map compares the four texels around the point and blends them, so
    // the shadow's edge is a texel's soft ramp. Four taps blurred it wider at a quarter of the
    // high tier's shading.
    "float lightReaching() {\n"
    "#ifdef YS_NO_SHADOW_MAP\n"
    "    return 1.0;\n"
    "#else\n"
    "    if (uShadowOn < 0.5) return 1.0;\n"
    "    highp vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;\n"
    "    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;\n"
    "    highp float z = p.z - 0.0012;\n"
    "    return texture(uShadowMap, vec3(p.xy, z));\n"
    "#endif\n"
    "}\n"
    "void main() {\n"
    "#ifdef YS_TEXTURED\n"
    "    vec4 base = vColor * texture(uTexture, vUv);\n"
    "#else\n"
    "    vec4 base = vColor;\n"
    "#endif\n"
    "#ifdef YS_VERTEX_LIGHT\n"
    "    float lit = uLit > 0.5 ? lightReaching() : 1.0;\n"
    "    vec3 shaded = base.rgb * (vAmbient + vDirect * lit) + vec3(vRim);\n"
    "#else\n"
    "    vec3 n = normalize(vNormal);\n"
    // Half-wrapped diffuse keeps the shadowed side soft instead of black: flat and friendly.
    "    float wrap = max(dot(n, -uLightDirection) * 0.8 + 0.2, 0.0);\n"
    "    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);\n"
    "    vec3 view = normalize(uCamPos - vWorld);\n"
    // A faint rim separates a shape from a background of similar colour.
    "    float edge = 1.0 - max(dot(n, view), 0.0);\n"
    "    float rim = edge * edge * edge * 0.18;\n"
    "    float lit = uLit > 0.5 ? lightReaching() : 1.0;\n"
    "    vec3 shaded = base.rgb * (ambient + uLightColor * wrap * lit) + vec3(rim);\n"
    "#endif\n"
    "    fragColor = vec4(mix(base.rgb, shaded, uLit), base.a);\n"
    "}\n";

/// The shadow map: depth only, seen from the light.
inline constexpr const char* kDepthVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 3) in vec4 iModel0;\n"
    "layout(location = 4) in vec4 iModel1;\n"
    "layout(location = 5) in vec4 iModel2;\n"
    "layout(location = 6) in vec4 iModel3;\n"
    "uniform mat4 uLightViewProjection;\n"
    "void main() {\n"
    "    gl_Position = uLightViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, "
    "1.0);\n"
    "}\n";

inline constexpr const char* kDepthFragment =
    "#version 300 es\n"
    "void main() {}\n";

/// Camera-facing quads of particles: each instance is a centre, a size, a rotation and a colour.
inline constexpr const char* kParticleVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 iCenterSize;\n"
    "layout(location = 2) in vec4 iColor;\n"
    "layout(location = 3) in float iRotation;\n"
    "uniform mat4 uViewProjection;\n"
    "uniform vec3 uCamUp;\n" YS_BEND_GLSL
    "out vec2 vCorner;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "    float c = cos(iRotation);\n"
    "    float s = sin(iRotation);\n"
    "    vec2 r = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c);\n"
    "    vec3 p = iCenterSize.xyz + (uCamRight * r.x + uCamUp * r.y) * iCenterSize.w;\n"
    "    vCorner = aCorner;\n"
    "    vColor = iColor;\n"
    "    gl_Position = uViewProjection * vec4(bendWorld(p), 1.0);\n"
    "}\n";

inline constexpr const char* kParticleFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform float uRound;\n"
    "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    // Round, soft-edged sprites without a texture.
    "    float d = length(vCorner) * 2.0;\n"
    "    float a = mix(1.0, 1.0 - smoothstep(0.75, 1.0, d), uRound);\n"
    "    if (a <= 0.0) discard;\n"
    "    fragColor = vec4(vColor.rgb, vColor.a * a);\n"
    "}\n";

/// UI quads and trail ribbons: positions already in world space (bent, then projected) or in
/// screen pixels (projected only), each vertex with its own texture coordinate and colour.
inline constexpr const char* kQuadVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec2 aUv;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "uniform mat4 uMatrix;\n"
    "uniform float uBendOn;\n" YS_BEND_GLSL
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "    vUv = aUv;\n"
    "    vColor = aColor;\n"
    "    vec3 p = mix(aPosition, bendWorld(aPosition), uBendOn);\n"
    "    gl_Position = uMatrix * vec4(p, 1.0);\n"
    "}\n";

/// The texture coordinate of plain-colour quads: they ignore the texture, so they share a draw
/// with textured ones. Far outside 0..1, which no textured quad uses.
inline constexpr float kPlainUv = -10.0f;

inline constexpr const char* kQuadFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform sampler2D uTexture;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 t = texture(uTexture, vUv);\n"
    "    fragColor = mix(t, vec4(1.0), step(vUv.x, -5.0)) * vColor;\n"
    "}\n";

/// Discs lying flat on the ground: each instance a centre, a radius and a strength. Only their
/// alpha is written: one minus how much light they take away.
inline constexpr const char* kBlobVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 iCentreRadius;\n"
    "layout(location = 2) in float iStrength;\n"
    "uniform mat4 uViewProjection;\n" YS_BEND_GLSL
    "out vec2 vCorner;\n"
    "out float vStrength;\n"
    "void main() {\n"
    "    vec3 p = iCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iCentreRadius.w;\n"
    "    vCorner = aCorner;\n"
    "    vStrength = iStrength;\n"
    "    gl_Position = uViewProjection * vec4(bendWorld(p), 1.0);\n"
    "}\n";

inline constexpr const char* kBlobFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "in vec2 vCorner;\n"
    "in float vStrength;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    // Dark in the middle, fading out to nothing at the rim: no hard edge to alias.
    "    float d = length(vCorner);\n"
    "    fragColor = vec4(0.0, 0.0, 0.0, 1.0 - vStrength * (1.0 - smoothstep(0.2, 1.0, d)));\n"
    "}\n";

/// One triangle over the whole target, made from the vertex number alone.
inline constexpr const char* kFullScreenVertex =
    "#version 300 es\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "    gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

inline constexpr const char* kDarkenFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    fragColor = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "}\n";

/// The scene drawn offscreen, stretched over the window: each window pixel takes the scene
/// pixel it falls in. At the low tier's exact halving a filtered read only blurred each pixel
/// into its neighbours.
inline constexpr const char* kStretchFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform sampler2D uScene;\n"
    "in vec2 vUv;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    fragColor = texture(uScene, vUv);\n"
    "}\n";

/// The window from clip-space height uBottom up, as two triangles of six vertices, made from
/// the vertex number alone; vUv runs over the same part of the picture. A window-aligned
/// rectangle drawn so is what a software rasteriser copies fastest.
inline constexpr const char* kRectVertex =
    "#version 300 es\n"
    "uniform highp float uBottom;\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "    const int kCorner[6] = int[6](0, 1, 2, 2, 1, 3);\n"
    "    int corner = kCorner[gl_VertexID];\n"
    "    vec2 c = vec2(float(corner & 1), float(corner >> 1));\n"
    "    float y = mix(uBottom, 1.0, c.y);\n"
    "    vUv = vec2(c.x, y * 0.5 + 0.5);\n"
    "    gl_Position = vec4(c.x * 2.0 - 1.0, y, 0.0, 1.0);\n"
    "}\n";

/// The scene copied to the window, as large as it, with its stair-stepped edges smoothed: a
/// pixel whose brightness stands out from its four neighbours' is blended with the neighbour
/// across the edge, by how much it stands out. Flat areas and faint edges keep their own
/// colour; a straight edge along the pixel grid is softened by a quarter on each side, and a
/// slanted edge's steps become a ramp a pixel or two wide.
/// Unfiltered reads of five texels: on a software rasteriser a filtered read costs several.
inline constexpr const char* kSmoothEdgesFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform sampler2D uScene;\n"
    "out vec4 fragColor;\n"
    "const vec3 kLuma = vec3(0.299, 0.587, 0.114);\n"
    "void main() {\n"
    "    ivec2 p = ivec2(gl_FragCoord.xy);\n"
    "    ivec2 last = textureSize(uScene, 0) - 1;\n"
    "    vec3 m = texelFetch(uScene, p, 0).rgb;\n"
    "    vec3 n = texelFetch(uScene, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb;\n"
    "    vec3 s = texelFetch(uScene, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;\n"
    "    vec3 e = texelFetch(uScene, ivec2(min(p.x + 1, last.x), p.y), 0).rgb;\n"
    "    vec3 w = texelFetch(uScene, ivec2(max(p.x - 1, 0), p.y), 0).rgb;\n"
    "    float lm = dot(m, kLuma);\n"
    "    float ln = dot(n, kLuma);\n"
    "    float ls = dot(s, kLuma);\n"
    "    float le = dot(e, kLuma);\n"
    "    float lw = dot(w, kLuma);\n"
    "    float lo = min(lm, min(min(ln, ls), min(le, lw)));\n"
    "    float hi = max(lm, max(max(ln, ls), max(le, lw)));\n"
    "    float range = hi - lo;\n"
    // Across a horizontal edge the brightness bends more from north to south than east to west.
    "    bool horizontal = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm);\n"
    "    vec3 across = horizontal ? (abs(ln - lm) >= abs(ls - lm) ? n : s)\n"
    "                             : (abs(le - lm) >= abs(lw - lm) ? e : w);\n"
    "    float standsOut = clamp(abs((ln + ls + le + lw) * 0.25 - lm) / max(range, 1e-4) * 2.0, 0.0, 1.0);\n"
    "    float blend = range < 0.04 ? 0.0 : 0.5 * smoothstep(0.0, 1.0, standsOut);\n"
    "    fragColor = vec4(mix(m, across, blend), 1.0);\n"
    "}\n";

#undef YS_BEND_GLSL

}  // namespace ys::shaders
