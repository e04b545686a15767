// Feeds arbitrary bytes to the XML reader; every slice it hands out is read in full so that a slice
// reaching past the input shows up under AddressSanitizer.
#include "core/xml/XmlReader.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using namespace kx::misc;

struct Sum {
    unsigned value = 0;
    void Touch(XmlSlice s)
    {
        for (size_t i = 0; i < s.size; ++i)
            value += static_cast<unsigned char>(s.data[i]);
    }
};

void Start(void* u, XmlStackEntry* st, int d)
{
    static_cast<Sum*>(u)->Touch(st[d].name);
    if (d > 0)
        static_cast<Sum*>(u)->Touch(st[d - 1].name);
}
void Attr(void* u, XmlStackEntry* st, int d, XmlSlice n, XmlSlice v, bool)
{
    static_cast<Sum*>(u)->Touch(st[d].name);
    static_cast<Sum*>(u)->Touch(n);
    static_cast<Sum*>(u)->Touch(v);
}
void End(void* u, XmlStackEntry* st, int d) { static_cast<Sum*>(u)->Touch(st[d].name); }
void Text(void* u, XmlStackEntry* st, int d, bool) { static_cast<Sum*>(u)->Touch(st[d].text); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size heap copy: any read past the end is caught.
    std::vector<char> copy(data, data + size);
    Sum sum;
    ParseXml(copy.data(), copy.size(), &sum, Start, Attr, End, End, Text, nullptr, nullptr, "fuzz.xml");
    // The strict mode of the player's files reads the same bytes.
    WrittenXmlProblem(std::string_view(copy.data(), copy.size()));
    return 0;
}
