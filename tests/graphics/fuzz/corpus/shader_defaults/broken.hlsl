float Amount = 1.0;

float4 ps_main(float4 color : COLOR0) : COLOR0
{
    return color * Amount   // missing semicolon
}
