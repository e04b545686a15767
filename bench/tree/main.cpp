// The editor's tree with N nodes (groups of 100 rows under top-level groups): adding them, expanding every
// group, one draw pass through the renderer (on the recording device) and 1,000 row hit tests at scattered
// scroll positions. The baseline does the same work the obvious way: a plain tree whose nodes hold vectors of
// children, walked by recursion, measuring every row it passes. Prints milliseconds of each step and ratios.

#include "core/settings/Settings.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "gui/editor/TreeWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "tests/support/RendererOnRecordingDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kx;

namespace {

constexpr float Indent = 16;
constexpr float ViewWidth = 400, ViewHeight = 700;
constexpr int PerGroup = 100;
constexpr int HitTests = 1000;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Describes a font of 62 characters, each in a cell 8 wide and 16 high, eight to a row. That makes
// eight rows, which fill the 64 x 128 texture size given to the compiler in main. 'A' is index 10,
// so column 2, row 1: Rect "16 16 24 32".
std::string FontXml()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font><Font Padding=\"0 0 0 0\" PixHeight=\"16\" "
                      "Baseline=\"4\" Space=\"5\" SymbolGap=\"1\" LineGap=\"2\"/>";
    const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < chars.size(); ++i)
        xml += "<Char Code=\"" + std::string(1, chars[i]) + "\" Width=\"8\" Rect=\"" + std::to_string(i % 8 * 8) + " " +
               std::to_string(i / 8 * 16) + " " + std::to_string(i % 8 * 8 + 8) + " " +
               std::to_string(i / 8 * 16 + 16) + "\"/>";
    return xml + "</font>";
}

// Widening byte by byte is correct only because the text is pure ASCII.
std::u16string RowText(int i)
{
    const std::string text = "Node " + std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

// The obvious tree: children in vectors, every walk a recursion over every shown row.
struct PlainNode {
    // The root's own text is never measured or drawn; every walk starts at its children. Nodes are
    // held by pointer, so a reference to one stays valid when the vector around it grows.
    std::u16string text;
    bool group = false, expanded = false;
    std::vector<std::unique_ptr<PlainNode>> children;
};

struct PlainTree {
    const graphics::CFont& font;
    PlainNode root;
    // maxWidth and height are results of Measure; scrollY is the content position shown at the top
    // of the view.
    float scrollY = 0, maxWidth = 0, height = 0;

    // Adds to height and raises maxWidth, so callers must zero both first. Only children of
    // expanded nodes are visited. Called with x 0, top rows have their text at 16 and their
    // children at 32.
    void Measure(const PlainNode& n, float x)
    {
        for (const auto& c : n.children) {
            maxWidth = std::max(maxWidth, x + Indent + float(font.GetStringWidth(c->text)));
            height += float(font.PixHeight);
            if (c->expanded)
                Measure(*c, x + Indent);
        }
    }
    // y is passed by reference and carries the running row position through the recursion, so the
    // row after a group starts below all of its shown children. Rows outside the view are not
    // drawn, but the walk still steps over every one of them, even past the lower edge.
    void Draw(graphics::CRenderer& r, const PlainNode& n, float x, float& y)
    {
        const float P = float(font.PixHeight);
        for (const auto& c : n.children) {
            if (y + P >= scrollY && y <= scrollY + ViewHeight) {
                r.RenderFilledPoly4(misc::Poly4FromRect({x + Indent, y, float(font.GetStringWidth(c->text)), P}),
                                    graphics::Color(255, 40, 40, 200));
                r.RenderString(&font, c->text, x + Indent, y - scrollY, -1, -1, 1.0f, graphics::Color(),
                               graphics::Color(0, 0, 0, 0));
            }
            y += P;
            if (c->expanded)
                Draw(r, *c, x + Indent, y);
        }
    }
    // Takes the point in content coordinates, not view coordinates, and needs y to be 0 on the
    // first call. The clickable part of a row is its indent plus its text, so a point to the right
    // of the text gives null. A miss costs a walk over every shown row.
    const PlainNode* Find(const PlainNode& n, float px, float py, float x, float& y) const
    {
        const float P = float(font.PixHeight);
        for (const auto& c : n.children) {
            const float w = Indent + float(font.GetStringWidth(c->text));
            // The ranges of neighbouring rows overlap by one; where both match, the upper row wins
            // because it is tested first.
            if (px >= x && px < x + w && py >= y && py < y + P + 1)
                return c.get();
            y += P;
            if (c->expanded)
                if (const PlainNode* found = Find(*c, px, py, x + Indent, y))
                    return found;
        }
        return nullptr;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(PerGroup, std::atoi(argv[1])) : 100000;
    // Rounds down to whole groups: 250 nodes asked for become 2 groups, 200 nodes. The lower limit
    // above guarantees at least one group.
    const int groups = count / PerGroup;

    const std::string xml = FontXml();
    const std::vector<uint32_t> image = graphics::CFontCompiler(64, 128).Compile(xml.data(), xml.size());
    graphics::CFont font;
    font.SetImage(reinterpret_cast<const uint8_t*>(image.data()));

    test::CRendererOnRecordingDevice rig(1024, 768);
    if (!rig.ok) {
        std::fprintf(stderr, "the renderer did not start\n");
        return 1;
    }
    graphics::CRenderer* renderer = rig.renderer.get();
    test::CRecordingGraphicsApi* api = rig.api;

    core::CSettings settings;
    const std::string templates = "<?xml version=\"1.0\"?><GUITemplates><tree_template id=\"t\" offset=\"16\" "
                                  "color_selection=\"#255 40 40 200\"/></GUITemplates>";
    const std::string node = "<?xml version=\"1.0\"?><tree tree_template=\"t\"/>";
    settings.LoadXmlBuffer(templates.data(), templates.size());
    settings.LoadXmlBuffer(node.data(), node.size());
    boost::intrusive_ptr<gui::CTreeWidget> tree(new gui::CTreeWidget);
    // The children are in load order, so index 0 holds the templates and index 1 the tree node;
    // swapping the two loads would swap these arguments.
    tree->LoadLook(*settings.GetChildren()[1], *settings.GetChildren()[0], &font);
    tree->SetSize(ViewWidth, ViewHeight);
    // The cast names the pointer type, so that a bare null cannot be taken for another
    // constructor's argument.
    const graphics::CImage noIcon(static_cast<graphics::CTexture*>(nullptr));

    // Adding.
    auto start = std::chrono::steady_clock::now();
    // Keeps the group nodes, so that expanding and selecting them later needs no search.
    std::vector<gui::CTreeWidget::CNode*> tops;
    for (int g = 0; g < groups; ++g) {
        gui::CTreeWidget::CNode* top = tree->AddNode(noIcon, RowText(g * PerGroup), 0, g);
        top->RaiseFlag(gui::CTreeWidget::FlagGroup);
        tops.push_back(top);
        gui::CTreeWidget::CNode* last = nullptr;
        // Starts at 1 because the group row itself is the first of its hundred nodes.
        for (int i = 1; i < PerGroup; ++i)
            last = tree->AddNode(noIcon, RowText(g * PerGroup + i), top, 0, g * PerGroup + i);
        (void)last;
    }
    const double add = Milliseconds(start);
    PlainTree plain{font, {}};
    start = std::chrono::steady_clock::now();
    for (int g = 0; g < groups; ++g) {
        // The widget lays out after every add: so does the baseline.
        plain.root.children.push_back(std::make_unique<PlainNode>());
        PlainNode& top = *plain.root.children.back();
        top.text = RowText(g * PerGroup);
        top.group = true;
        plain.maxWidth = plain.height = 0;
        // Groups are still collapsed, so this passes only the top rows, but it does so after every
        // add. With 1,000 groups that is 100 x (1 + 2 + ... + 1000), about 50 million rows
        // measured.
        plain.Measure(plain.root, 0);
        for (int i = 1; i < PerGroup; ++i) {
            top.children.push_back(std::make_unique<PlainNode>());
            top.children.back()->text = RowText(g * PerGroup + i);
            plain.maxWidth = plain.height = 0;
            plain.Measure(plain.root, 0);
        }
    }
    const double plainAdd = Milliseconds(start);

    // Expanding every group, then one layout.
    start = std::chrono::steady_clock::now();
    for (gui::CTreeWidget::CNode* top : tops)
        top->RaiseFlag(gui::CTreeWidget::FlagExpanded);
    // All flags are raised first and one update follows, so the widget is charged for a single
    // layout, like the baseline below.
    tree->UpdateNodes();
    const double expand = Milliseconds(start);
    start = std::chrono::steady_clock::now();
    for (auto& top : plain.root.children)
        top->expanded = true;
    plain.maxWidth = plain.height = 0;
    plain.Measure(plain.root, 0);
    const double plainExpand = Milliseconds(start);

    // One draw pass, half way down, with every tenth row selected.
    for (size_t i = 0; i < tops.size(); i += 10)
        tops[i]->RaiseFlag(gui::CTreeWidget::FlagSelected);
    // Needs the height measured after expanding; the collapsed height would put both trees near
    // the top.
    tree->SetScrollValue(true, plain.height / 2);
    // Read back from the widget, not reused from the line above, so both sides draw at the
    // position the widget really took.
    plain.scrollY = tree->GetScrollValue(true);
    renderer->BeginScene();
    start = std::chrono::steady_clock::now();
    tree->Draw(renderer);
    // Flushed inside the timed part, so that batched drawing is paid for by the side that caused
    // it.
    renderer->FlushBatch();
    const double draw = Milliseconds(start);
    const size_t treeDraws = api->Device()->draws.size();
    // The count is taken before this, so the baseline's draws do not get into the printed figure.
    api->Device()->ClearRecords();
    start = std::chrono::steady_clock::now();
    float y = 0;
    plain.Draw(*renderer, plain.root, 0, y);
    renderer->FlushBatch();
    const double plainDraw = Milliseconds(start);
    renderer->EndScene();

    // Hit tests at scattered scroll positions and points.
    std::mt19937 random(7);
    // Made before the timing, so that random numbers cost neither side anything. The fixed seed
    // repeats the same probes on each run with the same node count.
    std::vector<std::pair<float, misc::Vector<float>>> probes;
    // Scroll positions stop one view height before the end, so a full view of rows always remains
    // below. The braces fix the order of the three draws: scroll, x, then y.
    for (int i = 0; i < HitTests; ++i)
        probes.push_back({std::uniform_real_distribution<float>(0, plain.height - ViewHeight)(random),
                          {std::uniform_real_distribution<float>(0, 120)(random),
                           std::uniform_real_distribution<float>(1, ViewHeight)(random)}});
    size_t hits = 0, plainHits = 0;
    double find = 0, plainFind = 0;
    for (const auto& [scroll, pos] : probes) {
        tree->SetScrollValue(true, scroll);
        // Scrolling and reading the value back stay outside the clock; only the search is timed.
        const float v = tree->GetScrollValue(true);
        gui::CTreeWidget::CNode* found = nullptr;
        misc::Rect<float> rect;
        start = std::chrono::steady_clock::now();
        tree->FindNodeByPos(pos, found, rect);
        find += Milliseconds(start);
        hits += found != nullptr;
        start = std::chrono::steady_clock::now();
        float rowY = 0;
        // The widget takes a position in its view, the baseline one in the content, so the scroll
        // value is added: scrolled to 5000, a point at 30 becomes 5030.
        plainHits += plain.Find(plain.root, pos.X, pos.Y + v, 0, rowY) != nullptr;
        plainFind += Milliseconds(start);
    }

    // Prints the rounded number of nodes, not the one asked for.
    std::printf("%d nodes (%d groups of %d), widget vs plain child-vector tree:\n", groups * PerGroup, groups,
                PerGroup);
    // In all four lines a ratio below 1 means the widget was faster.
    std::printf("  add            %9.2f ms  vs %9.2f ms  ratio %.2f\n", add, plainAdd, add / plainAdd);
    std::printf("  expand all     %9.2f ms  vs %9.2f ms  ratio %.2f\n", expand, plainExpand, expand / plainExpand);
    std::printf("  one draw pass  %9.2f ms  vs %9.2f ms  ratio %.2f (%zu device draws)\n", draw, plainDraw,
                draw / plainDraw, treeDraws);
    // The two hit counts let a reader check that both sides found a similar number of rows,
    // without which the times would not be comparable.
    std::printf("  %d hit tests %9.2f ms  vs %9.2f ms  ratio %.2f (%zu and %zu rows hit)\n", HitTests, find, plainFind,
                find / plainFind, hits, plainHits);
    return 0;
}
