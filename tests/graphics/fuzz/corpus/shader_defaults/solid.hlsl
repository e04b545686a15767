// One flat colour, whatever the vertices carry.
float4 Colour = {0.0, 0.0, 1.0, 1.0};

float4 ps_main() : COLOR0
{
    return Colour;
}
