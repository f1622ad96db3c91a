/*
 * Holds the renderer's GLSL sources and turns a vertex and fragment pair into a linked program.
 * The lit sources choose their code by MATERIAL and SHADOWS and the background by BANDS, none of
 * which they define themselves: the caller passes them as #define lines. buildProgram hands the
 * same lines to compile() for both stages, so the outputs of one agree with the inputs of the
 * other. It needs a current OpenGL context, and a failure at either step is logged and ends in 0.
 */
#include "engine/render/shaders.h"

#include <string>

#include "engine/core/log.h"

namespace engine::shaders {

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
// Linear; a merged mesh of still parts carries each part's colour here, a part of its own
// leaves the array off and gets (1, 1, 1, 1).
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec4 uColor;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uRim;
uniform float uExposure;
out vec3 vLight;
#if MATERIAL == 2
out vec3 vWorld;
out vec3 vNormal;
out vec3 vBase;
#else
// Matte, plastic and glass light what does not depend on the exact pixel here, at the corners:
// on flat faces it is exact, on curved ones the mesh is fine enough, and it costs a fraction.
out vec3 vAmbient;  // whether or not the light reaches
#if MATERIAL != 3
out vec3 vDirect;   // what the light adds where nothing shadows it
#else
out float vAlpha;
#endif
#if MATERIAL != 0
out vec3 vNormal;   // with vHalf, for the highlight, too sharp to interpolate
out vec3 vHalf;
#endif
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    // Offsetting along the normal keeps shadow acne off curved surfaces.
    vLight = (uLightViewProj * vec4(w.xyz + n * uNormalOffset, 1.0)).xyz;
    gl_Position = uViewProj * w;
#if MATERIAL == 2
    vWorld = w.xyz;
    vNormal = n;
    vBase = uColor.rgb * aColor.rgb;
#else
    vec3 v = normalize(uEye - w.xyz);
#if MATERIAL == 3
    // Glass is seen from both sides: light the side that faces the eye.
    if (dot(n, v) < 0.0) n = -n;
#endif
    vec3 l = -uLightDir;
    vec3 h = normalize(l + v);
    vec3 base = uColor.rgb * aColor.rgb;
    float ndl = max(dot(n, l), 0.0);
    float k = 1.0 - max(dot(n, v), 0.0);
    float k3 = k * k * k;
    float fresnel = k3 * k * k;
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
#if MATERIAL == 3
    vAmbient = (base * hemi * 0.6 + vec3(0.9) * fresnel + uRim * k3) * uExposure;
    vAlpha = uColor.a + fresnel * 0.7;
#elif MATERIAL == 1
    vAmbient = (base * hemi + uRim * k3 + (fresnel * 0.15) * hemi) * uExposure;
    vDirect = base * ndl * uLightColor * uExposure;
#else
    float ndh = max(dot(n, h), 0.0);
    ndh *= ndh;
    ndh *= ndh;
    float hl = ndh * ndh * (0.04 * 16.0 / 25.0);
    vAmbient = (base * hemi + uRim * (k3 * 0.5)) * uExposure;
    vDirect = (base * ndl + hl) * uLightColor * uExposure;
#endif
#if MATERIAL != 0
    vNormal = n;
    vHalf = h;
#endif
#endif
}
)";

// Built once per material (MATERIAL 0 matte, 1 plastic, 2 metal, 3 glass) and with SHADOWS 0/1,
// so no fragment pays for branches or for another material's lighting.
const char* const kLitFragment = R"(#version 330 core
// Neighbours within a 2x2 quad share values through derivatives, which must be the fine ones.
#ifdef GL_ARB_derivative_control
#extension GL_ARB_derivative_control : enable
#define DFDX dFdxFine
#define DFDY dFdyFine
#else
#define DFDX dFdx
#define DFDY dFdy
#endif
in vec3 vLight;
#if MATERIAL == 2
in vec3 vWorld;
in vec3 vNormal;
in vec3 vBase;
#else
in vec3 vAmbient;
#if MATERIAL != 3
in vec3 vDirect;
#else
in float vAlpha;
#endif
#if MATERIAL != 0
in vec3 vNormal;
in vec3 vHalf;
#endif
#endif
out vec4 fragColor;
uniform vec4 uColor;        // linear, alpha for glass
uniform vec3 uEye;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;   // linear, times intensity
uniform float uShadowStrength;
uniform float uShadowSpread;  // in shadow-map uv
uniform sampler2DShadow uShadowMap;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uRim;
uniform float uExposure;
uniform float uPaneFaces;   // glass: 2 when one face stands for both faces of a thin pane

float shadowFactor() {
#if SHADOWS
    // The light is orthographic (w is 1) and its matrix maps to [0, 1] already; past the far plane
    // counts as lit, like the border.
    vec3 p = vec3(vLight.xy, min(vLight.z, 1.0));
    // One bilinear compare per pixel, each pixel of a 2x2 quad on its own diagonal, and the
    // quad shares its four taps through the derivatives: a four-tap soft edge for one lookup.
    // The map has one level, so asking for it spares working out derivatives.
    vec2 q = fract(gl_FragCoord.xy * 0.5) * 4.0 - 2.0;  // -1 or 1: which side of the quad
    float s = textureLod(uShadowMap, p + vec3(q * uShadowSpread, 0.0), 0.0);
    s -= 0.5 * q.x * DFDX(s);
    s -= 0.5 * q.y * DFDY(s);
    return mix(1.0, s, uShadowStrength);
#else
    return 1.0;
#endif
}

// Integer powers by squaring: exact, and far cheaper than pow() in a software rasteriser.
float pow8(float x) { x *= x; x *= x; return x * x; }
float pow64(float x) { x = pow8(x); return pow8(x); }

#if MATERIAL == 2
vec3 environment(vec3 r) {
    // A bright studio for chrome: a white ceiling, a dark band at the horizon, the floor below.
    float up = r.y;
    vec3 ceiling = uSky * 2.2 + vec3(0.35);
    vec3 env = mix(uGround * 0.8, ceiling, smoothstep(-0.15, 0.45, up));
    env *= mix(0.25, 1.0, smoothstep(0.02, 0.3, abs(up)));
    return env;
}
#endif

void main() {
    float alpha = 1.0;
#if MATERIAL == 2
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    vec3 l = -uLightDir;
    vec3 h = normalize(l + v);
    vec3 base = vBase;
    float ndl = max(dot(n, l), 0.0);
    float ndv = max(dot(n, v), 0.0);
    float ndh = max(dot(n, h), 0.0);
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float k = 1.0 - ndv;
    float k2 = k * k;
    float fresnel = k2 * k2 * k;
    float shadow = shadowFactor();
    vec3 r = reflect(-v, n);
    vec3 f0 = mix(vec3(0.75), base, 0.45);
    vec3 spec = f0 + (1.0 - f0) * fresnel;
    float n32 = pow8(ndh);
    n32 *= n32;
    n32 *= n32;
    float hl = n32 * n32 * n32 * 3.0;
    vec3 color = base * 0.15 * (hemi + ndl * shadow * uLightColor)
               + spec * (environment(r) + hl * shadow * uLightColor);
    color *= uExposure;
#elif MATERIAL == 3
    float n64 = pow64(max(dot(normalize(vNormal), normalize(vHalf)), 0.0));
    float hl = n64 * n64 * 2.0;
    vec3 color = vAmbient + hl * uExposure * uLightColor;
    alpha = clamp(vAlpha + hl, 0.0, 1.0);
    // Both faces of a thin pane shade alike: blending one twice is 1 - (1 - a)^2.
    alpha *= 1.0 + (uPaneFaces - 1.0) * (1.0 - alpha);
#elif MATERIAL == 1
    float ndh = max(dot(normalize(vNormal), normalize(vHalf)), 0.0);
    float hl = pow64(ndh) * (0.35 * 72.0 / 25.0);
    vec3 color = vAmbient + (vDirect + hl * uExposure * uLightColor) * shadowFactor();
#else
    vec3 color = vAmbient + vDirect * shadowFactor();
#endif
    // Gentle roll-off of highlights, then back to sRGB.
    color *= 1.0 / (1.0 + max(max(color.r, color.g), color.b) * 0.15);
    // x^(1/2.2) from two square roots, within half a step of 8-bit output: pow() costs a log and
    // an exp per channel in a software rasteriser.
    vec3 c = clamp(color, 0.0, 1.0);
    vec3 s = sqrt(c);
    fragColor = vec4(0.0735 * sqrt(s) + 0.9975 * s - 0.0710 * c, alpha);
}
)";

// Takes one combined matrix and the position alone. The position sits at location 0 as in the lit
// shader, so a vertex array laid out for that one can be drawn with this one too.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

// Writes no colour: the depth of each fragment is stored by the pipeline without any help from the
// shader.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// A strip of bands over the screen, their edges coloured on the eased curve from bottom to
// top: the pixels only interpolate, and sixteen bands follow the curve within a tenth of an
// 8-bit step.
const char* const kBackgroundVertex = R"(#version 330 core
uniform vec3 uTop;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    float t = float(gl_VertexID >> 1) / float(BANDS);
    vColor = mix(uBottom, uTop, smoothstep(0.0, 1.0, t));
    gl_Position = vec4(float(gl_VertexID & 1) * 2.0 - 1.0, t * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Passes the colour through with no exposure, roll-off or sRGB step, unlike the lit shader, so
// uTop and uBottom must already be in the form the picture stores.
const char* const kBackgroundFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The strip has no vertex buffer: each edge is two vertices made from gl_VertexID, so 16 bands
// need (16 + 1) * 2 = 34 of them. Ids 0 and 1 lie at the bottom (t = 0), 16 and 17 in the middle
// (t = 0.5, y = 0), 32 and 33 at the top (t = 1). BANDS and the vertex count of the draw call must
// both follow this number, or the strip stops short of the top or runs past it.
const int kBackgroundBands = 16;

namespace {
// Returns a shader the caller must delete, or 0 after logging why. The defines must be whole
// lines, each with its newline, as in "#define MATERIAL 2\n": without the last one the source's
// next line would run on from the define.
GLuint compile(GLenum type, const char* src, const char* defines, const char* label) {
    GLuint s = glCreateShader(type);
    // Defines go right after the #version line, which must come first.
    std::string text(src);
    // "#version 330 core" is 17 characters, so its newline is at 17 and the defines go in at 18.
    // Each added line moves the line numbers in the compiler's messages down by one.
    std::size_t eol = text.find('\n');
    text.insert(eol == std::string::npos ? text.size() : eol + 1, defines);
    const char* all = text.c_str();
    // The null length array means the text ends at its zero byte. OpenGL copies it, so the local
    // string may go afterwards.
    glShaderSource(s, 1, &all, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit, with its ending zero kept.
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        logLine(std::string("shader ") + label + ": " + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

// The caller owns the returned program. The label is used for log lines alone.
GLuint buildProgram(const char* vertex, const char* fragment, const char* label,
                    const char* defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines, label);
    // Compiled even when the vertex stage failed, so one run logs the errors of both.
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines, label);
    // One stage may have compiled while the other failed, and that one still has to be freed.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: it goes when the program does. The linked program
    // does not need the handles, so nothing else has to keep them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    // Two stages that compile can still fail to link, for instance when an input of the fragment
    // stage has no matching output in the vertex stage.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        logLine(std::string("program ") + label + ": " + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine::shaders
