#pragma once

namespace kx::graphics {

// One display mode of the adapter; scripts see it as "Resolution".
struct Resolution {
    unsigned Width = 0;
    unsigned Height = 0;
    bool Bpp32 = true;

    friend bool operator==(const Resolution&, const Resolution&) = default;
};

} // namespace kx::graphics
