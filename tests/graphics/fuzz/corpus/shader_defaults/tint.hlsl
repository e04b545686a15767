// Texture times vertex colour, with the red channel scaled and a tint on top.
sampler2D s0 : register(s0);

float RedScale = 0.5;
float GreenScale = 1.0;
float4 Tint = float4(1.0, 1.0, 1.0, 1.0);

float4 ps_main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(s0, uv) * color;
    return float4(c.r * RedScale, c.g * GreenScale, c.b, c.a) * Tint;
}
