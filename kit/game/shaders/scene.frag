#version 450
// A console scene's pixel: the TSP word's shading instruction over the
// texel and the base colour, the offset colour added, vertex fog, the
// punch-through list's alpha test, and the depth, 1/w kept in order.

layout(location = 0) noperspective in vec3 inUvw;
layout(location = 1) noperspective in vec4 inBase;
layout(location = 2) noperspective in vec4 inOffset;
layout(location = 3) flat in uvec2 inWords; // ISP/TSP instruction word, TSP word

layout(set = 0, binding = 0) uniform sampler2D texture0;

layout(push_constant) uniform Draw {
    vec2 scale;
    vec2 origin;
    vec4 fogVertex;
    float alphaReference;
    uint alphaTest;
} draw;

layout(location = 0) out vec4 outColour;

bool bit(uint word, int n) { return ((word >> n) & 1u) != 0u; }

void main() {
    uint isp = inWords.x;
    uint tsp = inWords.y;
    float invW = inUvw.z;
    float w = invW != 0.0 ? 1.0 / invW : 0.0;
    vec4 base = clamp(inBase * w, 0.0, 1.0);
    vec4 offset = vec4(0.0);
    bool textured = bit(isp, 25);
    if (textured && bit(isp, 24)) offset = clamp(inOffset * w, 0.0, 1.0);
    if (!bit(tsp, 20)) base.a = 1.0;
    vec4 c = base;
    if (textured) {
        vec4 t = texture(texture0, inUvw.xy * w);
        if (bit(tsp, 19)) t.a = 1.0;
        uint shading = (tsp >> 6) & 3u;
        if (shading == 0u) c = t;
        else if (shading == 1u) c = vec4(t.rgb * base.rgb, t.a);
        else if (shading == 2u) c = vec4(mix(base.rgb, t.rgb, t.a), base.a);
        else c = t * base;
        c.rgb = min(c.rgb + offset.rgb, vec3(1.0));
    }
    uint fog = (tsp >> 22) & 3u;
    if (fog == 1u) c.rgb = mix(c.rgb, draw.fogVertex.rgb, offset.a);
    if (draw.alphaTest != 0u && floor(c.a * 255.0 + 0.5) < draw.alphaReference) discard;
    outColour = c;
    // Greater 1/w is nearer; its logarithm keeps the order with the same
    // relative precision at every depth.
    gl_FragDepth = invW > 0.0 ? clamp((log2(invW) + 64.0) / 128.0, 0.0, 1.0) : 0.0;
}
