// Parses one generated document of about 20 MB with our reader and with expat, both visiting every
// element, attribute and text, and prints both throughputs and their ratio (ours / expat's).
// Usage: bench_xml [megabytes] [repetitions]

#include "core/settings/Settings.h"
#include "core/xml/XmlReader.h"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A GUI-like document: nested windows with attribute-heavy widgets, leaf texts with entities and
// UTF-8, comments and indentation.
std::string MakeDocument(size_t targetBytes)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gui>\n";
    // The loop below checks the size only between windows, so the last window overshoots the
    // target; the extra room is for that.
    doc.reserve(targetBytes + 4096);
    // The fixed seed makes the document identical on every run, so results can be compared.
    unsigned seed = 7;
    auto next = [&seed] {
        // The product wraps modulo 2^32. The seed stays odd, so its lowest bit never changes; the
        // result is therefore taken from bits 16 to 30 and lies in 0..32767. The first call gives
        // 117649 >> 16 = 1.
        seed = seed * 16807u;
        return (seed >> 16) & 0x7FFF;
    };
    // A target smaller than the opening lines produces no window at all, just an empty but
    // well-formed gui element.
    for (int w = 0; doc.size() < targetBytes; ++w) {
        doc += "  <window id=\"window_" + std::to_string(w) + "\" x=\"" + std::to_string(next() % 1024) + "\" y=\"" +
               std::to_string(next() % 768) + "\" template=\"dialog\" modal=\"true\">\n";
        doc += "    <!-- widgets of window " + std::to_string(w) + " -->\n";
        for (int i = 0; i < 20; ++i) {
            // Each of the 20 slots draws one of four widget kinds; 3 lands in the default branch.
            // Only the box has children, which adds one more level of nesting.
            const unsigned kind = next() % 4;
            const std::string id = "w" + std::to_string(w) + "_" + std::to_string(i);
            switch (kind) {
            case 0:
                doc += "    <label id=\"" + id +
                       "\" font=\"arial_16\" color=\"#255 255 255 255\" align=\"center\">"
                       "Score: " +
                       std::to_string(next()) + " &amp; bonus</label>\n";
                break;
            case 1:
                doc += "    <button id=\"" + id + "\" image=\"gui_buttons_ok\" pos=\"" + std::to_string(next() % 1000) +
                       " " + std::to_string(next() % 700) +
                       "\" size=\"120 40\" sound=\"click\" text=\"\xD0\x9E\xD0\x9A\"/>\n";
                break;
            case 2:
                doc += "    <box id=\"" + id +
                       "\" layout=\"vertical\" spacing=\"4\">\n"
                       "      <image id=\"" +
                       id + "_icon\" texture=\"icons_" + std::to_string(next() % 64) +
                       "\" flags=\"1\"/>\n"
                       "      <text id=\"" +
                       id +
                       "_caption\" width=\"200\">Caf\xC3\xA9 &lt;open&gt; \xE4\xB8\xAD\xE6\x96\x87</text>\n"
                       "    </box>\n";
                break;
            default:
                doc += "    <slider id=\"" + id + "\" min=\"0\" max=\"100\" value=\"" + std::to_string(next() % 101) +
                       "\" step=\"1\" track=\"gui_slider_track\" thumb=\"gui_slider_thumb\"/>\n";
                break;
            }
        }
        doc += "  </window>\n";
    }
    doc += "</gui>\n";
    return doc;
}

// Filled through the user pointer by the callbacks of both parsers. Main compares elements and
// attributes; the byte sum is not compared, it makes the callbacks use the lengths they are given.
struct Counts {
    size_t elements = 0;
    size_t attributes = 0;
    size_t bytes = 0; // name, value and text bytes visited
};

namespace ours {

// The depth d indexes the element stack, so st[d] is the element that has just started.
void Start(void* u, kx::misc::XmlStackEntry* st, int d)
{
    auto* c = static_cast<Counts*>(u);
    ++c->elements;
    c->bytes += st[d].name.size;
}
// Called once for each attribute, where expat hands over all attributes of an element together
// with its start. The slices carry their size, so no strlen is needed.
void Attr(void* u, kx::misc::XmlStackEntry*, int, kx::misc::XmlSlice n, kx::misc::XmlSlice v, bool)
{
    auto* c = static_cast<Counts*>(u);
    ++c->attributes;
    c->bytes += n.size + v.size;
}
void Text(void* u, kx::misc::XmlStackEntry* st, int d, bool) { static_cast<Counts*>(u)->bytes += st[d].text.size; }

// The null arguments are callbacks this benchmark does not use. The result is false when the
// parser rejects the document.
bool Parse(const std::string& doc, Counts& counts)
{
    return kx::misc::ParseXml(doc.data(), doc.size(), &counts, Start, Attr, nullptr, nullptr, Text, nullptr, nullptr,
                              "bench");
}

} // namespace ours

namespace expat {

void XMLCALL Start(void* u, const XML_Char* name, const XML_Char** atts)
{
    auto* c = static_cast<Counts*>(u);
    ++c->elements;
    c->bytes += std::strlen(name);
    // Expat passes names and values alternately and ends the array with a null, so two attributes
    // take five slots and the loop advances by two.
    for (; *atts; atts += 2) {
        ++c->attributes;
        c->bytes += std::strlen(atts[0]) + std::strlen(atts[1]);
    }
}
void XMLCALL End(void*, const XML_Char*) {}
// Expat's text is not zero-terminated, so only the given length counts. One text may arrive in
// several calls, for example around an entity; adding up the pieces still gives its full length.
void XMLCALL Text(void* u, const XML_Char*, int len) { static_cast<Counts*>(u)->bytes += size_t(len); }

bool Parse(const std::string& doc, Counts& counts)
{
    // An expat parser works through one document, so each parse makes a new one; creating and
    // freeing it is part of the measured time.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Text);
    // XML_TRUE marks this as the final piece, so a document that stops before its root element is
    // closed is an error.
    const bool ok = XML_Parse(parser, doc.data(), int(doc.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

} // namespace expat

template <class F>
double BestSeconds(int repetitions, F&& run)
{
    // Larger than any real measurement, so the first run always replaces it. With zero repetitions
    // it would be returned as it is; the callers pass at least 1.
    double best = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Megabytes are decimal here and in the printed rates: 20 means 20,000,000 bytes.
    const size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 20;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string doc = MakeDocument(megabytes * 1000 * 1000);
    const double mb = double(doc.size()) / 1e6;

    Counts ourCounts, expatCounts;
    // An untimed pass through both parsers. It catches a rejected document before anything is
    // measured, since the timed runs ignore the results.
    if (!ours::Parse(doc, ourCounts) || !expat::Parse(doc, expatCounts)) {
        std::fprintf(stderr, "a parser rejected the document\n");
        return 1;
    }
    // Speeds are comparable only if both parsers saw the same structure, so a difference in counts
    // ends the benchmark without figures.
    if (ourCounts.elements != expatCounts.elements || ourCounts.attributes != expatCounts.attributes) {
        std::fprintf(stderr, "the parsers disagree: %zu/%zu elements, %zu/%zu attributes\n", ourCounts.elements,
                     expatCounts.elements, ourCounts.attributes, expatCounts.attributes);
        return 1;
    }

    // Alternate the two so that both see the same machine state.
    double ourBest = 1e30, expatBest = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        // BestSeconds runs the parse just once here; the minimum over all repetitions is kept by
        // this loop, which is what lets the two parsers take turns. Each run counts into a fresh
        // Counts.
        ourBest = std::min(ourBest, BestSeconds(1, [&] {
                               Counts c;
                               ours::Parse(doc, c);
                           }));
        expatBest = std::min(expatBest, BestSeconds(1, [&] {
                                 Counts c;
                                 expat::Parse(doc, c);
                             }));
    }
    std::printf("document: %.1f MB, %zu elements, %zu attributes\n", mb, ourCounts.elements, ourCounts.attributes);
    std::printf("ParseXml: %8.1f MB/s\n", mb / ourBest);
    std::printf("expat:    %8.1f MB/s\n", mb / expatBest);
    // The document size cancels out, so the ratio of throughputs is the inverse ratio of times:
    // 0.2 seconds for expat against 0.1 for ParseXml prints 2.00.
    std::printf("ratio (ParseXml / expat): %.2f\n", expatBest / ourBest);

    // For scale: the settings tree built from the same document (groups, interned names, pooled values).
    const double settingsSeconds = BestSeconds(std::min(repetitions, 3), [&] {
        // A new tree for each run, so nothing from an earlier load is reused. Its construction and
        // destruction fall inside the measured time.
        kx::core::CSettings settings;
        settings.LoadXmlBuffer(doc.data(), doc.size());
    });
    std::printf("CSettings load: %8.1f MB/s\n", mb / settingsSeconds);
    return 0;
}
