#version 440

// One pass of a separable Gaussian blur: 25 taps along `along`, a quarter of the radius apart, so the
// weights are the same at every radius and reach three standard deviations (the radius) each way.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // One point along the pass, in texture coordinates.
    vec2 along;
    // The standard deviation in points.
    float radius;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 tap = along * radius / 4.0;
    vec4 sum = texture(source, qt_TexCoord0);
    float total = 1.0;
    for (int i = 1; i <= 12; ++i) {
        float weight = exp(-float(i * i) / 32.0);
        sum += weight * (texture(source, qt_TexCoord0 + float(i) * tap) + texture(source, qt_TexCoord0 - float(i) * tap));
        total += 2.0 * weight;
    }
    fragColor = sum / total * qt_Opacity;
}
