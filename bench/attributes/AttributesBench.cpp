// A saves-like document of one element with N attributes (names in no sorted order), read into a settings tree at
// 40,000 and 160,000 attributes, against the bare XML reader (every attribute visited, nothing kept) and expat
// reading the same documents. Reading in linear time makes the time of the large one about four times that of the
// small one: the growth of each side is printed beside the linear 4 and the bare reader's growth, the baseline.
// Usage: bench_attributes [small] [large] [rounds]

#include "bench/common/RoundTimes.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlReader.h"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string MakeDocument(int attributes)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<saves>\n<vars ";
    doc.reserve(size_t(attributes) * 18 + 64);
    // Every name once, in an order far from sorted: a multiplier coprime with the count walks a permutation.
    const unsigned step = 40503;
    for (int i = 0; i < attributes; ++i) {
        const unsigned name = unsigned((uint64_t(i) * step) % unsigned(attributes));
        doc += "v" + std::to_string(name) + "=\"" + std::to_string(i % 1000) + "\" ";
    }
    doc += "/>\n</saves>\n";
    return doc;
}

size_t g_expatAttributes = 0;

void XMLCALL Start(void*, const XML_Char*, const XML_Char** atts)
{
    for (; *atts; atts += 2)
        ++g_expatAttributes;
}

bool ReadWithExpat(const std::string& doc)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, Start, nullptr);
    const bool ok = XML_Parse(parser, doc.data(), int(doc.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

size_t ReadWithReader(const std::string& doc)
{
    size_t count = 0;
    kx::misc::ParseXml(
        doc.data(), doc.size(), &count, nullptr,
        [](void* u, kx::misc::XmlStackEntry*, int, kx::misc::XmlSlice, kx::misc::XmlSlice, bool) {
            ++*static_cast<size_t*>(u);
        },
        nullptr, nullptr, nullptr, nullptr, nullptr, "bench");
    return count;
}

int ReadWithSettings(const std::string& doc)
{
    kx::core::CSettings settings;
    settings.LoadXmlBuffer(doc.data(), doc.size(), "bench");
    return settings.GetChild("saves").GetChild("vars").EnumAttributes();
}

template <class F>
double Seconds(F&& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int small = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40000;
    const int large = argc > 2 ? std::max(1, std::atoi(argv[2])) : 160000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    const std::string docs[2] = {MakeDocument(small), MakeDocument(large)};
    const int counts[2] = {small, large};
    for (int k = 0; k < 2; ++k) {
        g_expatAttributes = 0;
        if (!ReadWithExpat(docs[k]) || int(g_expatAttributes) != counts[k] || ReadWithSettings(docs[k]) != counts[k] ||
            ReadWithReader(docs[k]) != size_t(counts[k])) {
            std::fprintf(stderr, "the document of %d attributes was not read whole\n", counts[k]);
            return 1;
        }
    }

    // The four sides take turns in every round, so that each meets the same spells of the machine's other work.
    kx::bench::CRoundTimes ours[2], reader[2], expat[2];
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            ours[k].Add(Seconds([&] { ReadWithSettings(docs[k]); }));
            reader[k].Add(Seconds([&] { ReadWithReader(docs[k]); }));
            expat[k].Add(Seconds([&] { ReadWithExpat(docs[k]); }));
        }
    for (int k = 0; k < 2; ++k)
        std::printf("%7d attributes (%.1f MB): settings %8.1f ms (mean %8.1f), reader %6.1f ms (mean %6.1f), "
                    "expat %6.1f ms (mean %6.1f)\n",
                    counts[k], double(docs[k].size()) / 1e6, ours[k].Best() * 1e3, ours[k].Mean() * 1e3,
                    reader[k].Best() * 1e3, reader[k].Mean() * 1e3, expat[k].Best() * 1e3, expat[k].Mean() * 1e3);
    const double sizeRatio = double(large) / small;
    const double oursGrowth = ours[1].Best() / ours[0].Best();
    const double readerGrowth = reader[1].Best() / reader[0].Best();
    const double expatGrowth = expat[1].Best() / expat[0].Best();
    std::printf("ratio large/small: settings %.2f, reader %.2f, expat %.2f (linear: %.2f)\n", oursGrowth, readerGrowth,
                expatGrowth, sizeRatio);
    std::printf("ratio of the growths (settings / reader): %.2f\n", oursGrowth / readerGrowth);
    std::printf("ratio settings / expat: %.2f small, %.2f large\n", ours[0].MedianRatioTo(expat[0]),
                ours[1].MedianRatioTo(expat[1]));
    return 0;
}
