// Edges of the header scene: the Sobel gradient of the rendered headset, tinted,
// opaque where there is an edge and transparent elsewhere; the rows the
// flicker blanks (every flickerVal-th, none at 0) transparent too.
#ifdef GL_ES
precision mediump float;
#endif
varying highp vec2 qt_TexCoord0;
uniform sampler2D source;
uniform lowp float qt_Opacity;
uniform float flickerVal;

const vec3 tint = vec3(0.64, 0.10, 0.24);
const float texel = 1.0 / 500.0;

vec3 px(float dx, float dy) {
    return texture2D(source, qt_TexCoord0 + vec2(dx, dy) * texel).rgb;
}

void main() {
    float row = floor(qt_TexCoord0.y * 500.0);
    if (flickerVal > 0.0 && mod(row, flickerVal) < 0.5) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec3 gx = -px(-1.0, -1.0) - 2.0 * px(-1.0, 0.0) - px(-1.0, 1.0)
              + px(1.0, -1.0) + 2.0 * px(1.0, 0.0) + px(1.0, 1.0);
    vec3 gy = -px(-1.0, -1.0) - 2.0 * px(0.0, -1.0) - px(1.0, -1.0)
              + px(-1.0, 1.0) + 2.0 * px(0.0, 1.0) + px(1.0, 1.0);
    vec3 g = sqrt(gx * gx + gy * gy);
    float grey = dot(g, vec3(0.299, 0.587, 0.114));
    vec3 c = grey * tint;
    float lum = dot(c, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = lum > 0.01 ? vec4(tint, 1.0) * qt_Opacity : vec4(0.0);
}
