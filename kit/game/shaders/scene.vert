#version 450
// A console scene's vertex: its screen position in the console's pixels,
// 1/w, the texture coordinates and the base and offset colours (bytes
// B, G, R, A). What the chip interpolates in perspective goes out times 1/w,
// without the device's own perspective, and is divided again per pixel.

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in vec4 inBase;
layout(location = 3) in vec4 inOffset;
layout(location = 4) in uvec2 inWords;

layout(push_constant) uniform Draw {
    vec2 scale;  // console pixels to device coordinates
    vec2 origin;
    vec4 fogVertex;
    float alphaReference;
    uint alphaTest;
} draw;

layout(location = 0) noperspective out vec3 outUvw;
layout(location = 1) noperspective out vec4 outBase;
layout(location = 2) noperspective out vec4 outOffset;
layout(location = 3) flat out uvec2 outWords;

void main() {
    float invW = inPosition.z;
    gl_Position = vec4(inPosition.xy * draw.scale + draw.origin, 0.0, 1.0);
    outUvw = vec3(inUv * invW, invW);
    outBase = inBase.zyxw * invW;
    outOffset = inOffset.zyxw * invW;
    outWords = inWords;
}
