#version 450
// A console scene's pixel: the TSP word's shading instruction over the
// texel and the base colour, the offset colour added, the colour clamp, fog
// by the table or by the vertex, the punch-through list's alpha test, and
// the depth, 1/w kept in order.

layout(location = 0) noperspective in vec3 inUvw;
layout(location = 1) noperspective in vec4 inBase;
layout(location = 2) noperspective in vec4 inOffset;
layout(location = 3) flat in uvec2 inWords; // ISP/TSP instruction word, TSP word

layout(set = 0, binding = 0) uniform sampler2D texture0;

// The render's registers: FOG_TABLE (two 16-bit entries a word), FOG_COL_RAM,
// FOG_CLAMP_MIN and FOG_CLAMP_MAX, FOG_DENSITY as a factor.
layout(set = 1, binding = 0) uniform Registers {
    uvec4 fogTable[16];
    vec4 fogColour;
    vec4 clampMin;
    vec4 clampMax;
    float fogDensity;
} registers;

layout(push_constant) uniform Draw {
    vec2 scale;
    vec2 origin;
    vec4 fogVertex;
    float alphaReference;
    uint alphaTest;
} draw;

layout(location = 0) out vec4 outColour;

bool bit(uint word, int n) { return ((word >> n) & 1u) != 0u; }

// The table's weight at 1/w, 0 to 255: the scaled depth's power of two and
// top mantissa bits pick an entry, the next eight blend its two ends.
uint fogWeight(float invW) {
    float scaled = registers.fogDensity * invW;
    if (!(scaled >= 1.0)) scaled = 1.0;
    scaled = min(scaled, 255.99998);
    uint bits = floatBitsToUint(scaled);
    uint index = ((((bits >> 23) - 127u) & 7u) << 4) | ((bits >> 19) & 15u);
    uint fraction = (bits >> 11) & 255u;
    uint word = registers.fogTable[index >> 3][(index >> 1) & 3u];
    uint entry = (index & 1u) != 0u ? word >> 16 : word & 65535u;
    return (((entry >> 8) & 255u) * (256u - fraction) + (entry & 255u) * fraction) >> 8;
}

vec3 fogTowards(vec3 c, vec3 fog, uint weight) {
    return mix(c, fog, float(weight + (weight >> 7)) / 256.0);
}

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
    if (bit(tsp, 21)) c = clamp(c, registers.clampMin, max(registers.clampMin, registers.clampMax));
    uint fog = (tsp >> 22) & 3u;
    if (fog == 0u) c.rgb = fogTowards(c.rgb, registers.fogColour.rgb, fogWeight(invW));
    else if (fog == 1u) c.rgb = fogTowards(c.rgb, draw.fogVertex.rgb, uint(offset.a * 255.0 + 0.5));
    else if (fog == 3u) c = vec4(registers.fogColour.rgb, float(fogWeight(invW)) / 255.0);
    if (draw.alphaTest != 0u && floor(c.a * 255.0 + 0.5) < draw.alphaReference) discard;
    outColour = c;
    // Greater 1/w is nearer; its logarithm keeps the order with the same
    // relative precision at every depth.
    gl_FragDepth = invW > 0.0 ? clamp((log2(invW) + 64.0) / 128.0, 0.0, 1.0) : 0.0;
}
