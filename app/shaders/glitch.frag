// The header scene's glitch: rows shifted and colour channels split by value
// noise (calm at glitchVal 5), rows blanked by the flicker, and every pixel
// without red left transparent.
#ifdef GL_ES
precision mediump float;
#endif
varying highp vec2 qt_TexCoord0;
uniform sampler2D source;
uniform lowp float qt_Opacity;
uniform float glitchVal;
uniform float flickerVal;

float hash(float n) { return fract(sin(n) * 43758.5453); }

float noise(float x) {
    float i = floor(x);
    float f = fract(x);
    return mix(hash(i), hash(i + 1.0), f * f * (3.0 - 2.0 * f));
}

void main() {
    vec2 uv = qt_TexCoord0;
    float strength = pow(cos(glitchVal * 0.5) * 1.2 + 1.0, 1.2);
    float calm = step(4.5, glitchVal);
    float amount = (1.0 - calm) * strength * 0.02;
    float row = floor(uv.y * 500.0);
    float shift = (noise(row * 0.15 + glitchVal * 7.0) - 0.5) * amount * 4.0;
    vec2 p = vec2(uv.x + shift, uv.y);
    float r = texture2D(source, p + vec2(amount, 0.0)).r;
    vec4 g = texture2D(source, p);
    float b = texture2D(source, p - vec2(amount, 0.0)).b;
    vec4 c = vec4(r, g.g, b, max(g.a, r));
    if (flickerVal > 0.0 && mod(row, flickerVal) < 0.5)
        c = vec4(0.0);
    if (c.r <= 0.0)
        c = vec4(0.0);
    gl_FragColor = c * qt_Opacity;
}
