// Every hiding place of every thing of the sample's garden, drawn in a real window as the level shows it (the garden,
// or the shed's close-up over it for the candle): a click on a pixel where the thing is seen finds it, its leftmost
// and topmost drawn pixels included, and a click where a piece drawn over it in that view hides it finds nothing.
// What is seen comes from the drawn pixels (the view drawn with the thing and without it), not from the hit test; a
// pixel is hit-tested at its centre, which is what it shows.

#include "tests/gui/lua/LuaWindowFixture.h"
#include "tests/quest/flow/QuestFlowFixtures.h"
#include "tests/support/PixelTestRenderer.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/core/SourceDir.h"

#include "bindings/quest/QuestBinder.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/widgets/SceneWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kx::misc::Vector;

fs::path DemoFolder() { return fs::path(kx::test::SourceDir()) / "samples/demo"; }

// The view drawn once, as 0xRRGGBB pixels of the scene's rectangle (scene coordinates are window pixels).
std::vector<uint32_t> Draw(kx::graphics::CRenderer& renderer, const qe::CScene& scene, int& width)
{
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!renderer.BeginScene())
        return pixels;
    renderer.Clear(kx::graphics::Color(255, 0, 0, 0));
    scene.DrawGame(&renderer);
    renderer.FlushBatch();
    renderer.GrabBackBuffer(pixels, w, h, kx::misc::Rect<int>(0, 0, 0, 0));
    renderer.EndScene();
    width = w;
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

int Difference(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return sum;
}

TEST(DemoCover, EveryPlaceOfEveryThingIsFoundWhereItIsSeenAndNotWhereAPieceOfItsViewHidesIt)
{
    constexpr int Size = 640;
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    for (const char* folder : {"gfx", "fonts", "properties"})
        fs::copy(DemoFolder() / folder, folder, fs::copy_options::recursive);
    kx::test::CPixelTestRenderer rig(Size);
    ASSERT_TRUE(rig.Ready()) << rig.Error();
    kx::graphics::CRenderer& renderer = rig.Renderer();
    kx::core::CTextureDeclarations declarations;
    ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
    kx::core::CTextureManager::Instance().Reset();
    kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);

    qe::CLevelPtrT level = kx::test::LevelOfQuestXml(kx::test::ReadBytes("properties/quest.xml"), "garden");
    ASSERT_NE(level, nullptr);
    qe::CScene* scene = level->GetSceneById("garden");
    ASSERT_NE(scene, nullptr);
    boost::intrusive_ptr<qe::CSceneWidget> widget(new qe::CSceneWidget());
    widget->SetScene(scene);
    const int sceneW = int(scene->GetSize().X), sceneH = int(scene->GetSize().Y);
    ASSERT_LE(sceneW, Size);
    ASSERT_LE(sceneH, Size);

    // The places and sizes are the level rules' own (Garden.Place).
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    ASSERT_TRUE(lua.Run(kx::test::DemoRules()));
    std::vector<std::string> things;
    for (int i = 1, n = std::atoi(lua.Global("#Garden.placed").c_str()); i <= n; ++i)
        things.push_back(lua.Global(("Garden.placed[" + std::to_string(i) + "]").c_str()));
    ASSERT_GE(things.size(), 8u);

    const auto object = [&](const std::string& id) {
        qe::CBaseSceneObject* o = scene->FindObjectById(id.c_str(), false, false);
        EXPECT_NE(o, nullptr) << id;
        return o;
    };
    const auto show = [&](const std::string& id, bool shown) {
        if (shown)
            object(id)->ClearObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden);
        else
            object(id)->RaiseObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden);
    };
    std::set<std::string> coversSeen;
    int places = 0, hidden = 0, overGardenPieces = 0;
    for (const std::string& id : things) {
        // The view of the thing: the garden, or the open close-up over it (its picture and close button shown).
        const bool inShed = id == "candle";
        for (const std::string& other : things)
            show(other, false);
        for (const char* part : {"gem", "chest_open", "hint_mark"})
            show(part, false);
        for (const char* part : {"closeup", "closeup_close"})
            show(part, inShed);
        qe::CBaseSceneObject* thing = object(id);
        const int count = std::atoi(lua.Global(("#Garden.places." + id).c_str()).c_str());
        ASSERT_GE(count, 2) << id;
        for (int n = 1; n <= count; ++n, ++places) {
            const std::string call = "Garden.Place('" + id + "', " + std::to_string(n) + ")";
            const auto value = [&](int i) {
                return std::stof(lua.Global(("select(" + std::to_string(i) + ", " + call + ")").c_str()));
            };
            const float size = value(5);
            thing->SetPos({value(1), value(2)});
            thing->SetSize({size, size});
            thing->SetAngle(value(3));
            // The view with and without the thing, and the same without the pieces drawn above it that take no
            // click: how much of the thing reaches the screen at a point is the first difference over the second.
            std::vector<qe::CBaseSceneObject*> above;
            bool after = false;
            for (const qe::CBaseSceneObjectPtrT& c : scene->GetChilds()) {
                if (after && !c->ReadObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden) &&
                    c->ReadObjectFlag(qe::CBaseSceneObject::ObjectFlagDisable))
                    above.push_back(c.get());
                after = after || c.get() == thing;
            }
            int width = 0;
            std::vector<uint32_t> views[2][2]; // [pieces above shown][thing shown]
            for (int pieces : {0, 1})
                for (int shown : {0, 1}) {
                    for (qe::CBaseSceneObject* piece : above)
                        show(std::string(piece->GetId().view()), pieces == 1);
                    show(id, shown == 1);
                    views[pieces][shown] = Draw(renderer, *scene, width);
                    ASSERT_EQ(views[pieces][shown].size(), views[0][0].size());
                }
            ASSERT_GE(width, sceneW);
            // The share of the thing's own contrast that shows (0 to 1); -1 where the thing itself shows too little.
            const auto share = [&](int x, int y) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                const int alone = Difference(views[0][1][i], views[0][0][i]);
                return alone <= 24 ? -1.0 : double(Difference(views[1][1][i], views[1][0][i])) / alone;
            };
            const std::string where = id + " in place " + std::to_string(n);
            int found = 0, seenPoints = 0, hiddenPoints = 0;
            std::ostringstream misses;
            for (int y = 1; y + 1 < sceneH; ++y)
                for (int x = 1; x + 1 < sceneW; ++x) {
                    const Vector<float> point{float(x) + 0.5f, float(y) + 0.5f};
                    // Seen: most of the thing shows there and around (a pixel and its eight neighbours): a click
                    // there finds it.
                    bool seen = true;
                    for (int dy = -1; dy <= 1 && seen; ++dy)
                        for (int dx = -1; dx <= 1 && seen; ++dx)
                            seen = share(x + dx, y + dy) >= 0.6;
                    if (seen) {
                        ++seenPoints;
                        if (widget->HitTest(point) == thing) {
                            ++found;
                        } else if (misses.tellp() < 400) {
                            const qe::CBaseSceneObject* c = scene->CoverAt(thing, point);
                            misses << " " << x << "," << y << (c ? " under " + std::string(c->GetId().view()) : "");
                        }
                        for (const qe::CBaseSceneObjectPtrT& c : scene->GetChilds())
                            if (inShed && c->GetId().view().rfind("front_", 0) == 0 && c->IsCovering(point)) {
                                ++overGardenPieces;
                                break;
                            }
                        continue;
                    }
                    // Hidden: the thing is drawn there, but a piece over it lets little of it through (here and
                    // around): a click there finds nothing.
                    bool hidden = true;
                    for (int dy = -1; dy <= 1 && hidden; ++dy)
                        for (int dx = -1; dx <= 1 && hidden; ++dx) {
                            const double part = share(x + dx, y + dy);
                            hidden = part >= 0 && part <= 0.3;
                        }
                    if (!hidden)
                        continue;
                    ++hiddenPoints;
                    const qe::CBaseSceneObject* cover = scene->CoverAt(thing, point);
                    if (cover)
                        coversSeen.insert(std::string(cover->GetId().view()));
                    EXPECT_NE(widget->HitTest(point), thing) << where << " is found at " << x << "," << y << " under "
                                                             << (cover ? cover->GetId().view() : "?");
                }
            // The outline: in each row the leftmost pixel the thing is drawn at in the view, in each column the
            // topmost, where it clearly shows and most of it is in sight (no piece over it hides it). A click there,
            // as the pointer reaches the widget, finds it.
            const auto at = [&](int x, int y) { return size_t(y) * size_t(width) + size_t(x); };
            const auto drawn = [&](int x, int y) { return views[1][1][at(x, y)] != views[1][0][at(x, y)]; };
            std::ostringstream edgeMisses;
            int edges = 0;
            const auto edge = [&](int x, int y) {
                if (share(x, y) < 0.6)
                    return; // under a piece, or a faint fringe
                ++edges;
                widget->OnMouseMove({x, y}, 0, false);
                if (level->GetFocusedObject() != thing && edgeMisses.tellp() < 400)
                    edgeMisses << " " << x << "," << y;
            };
            for (int y = 1; y + 1 < sceneH; ++y)
                for (int x = 1; x + 1 < sceneW; ++x)
                    if (drawn(x, y)) {
                        edge(x, y);
                        break;
                    }
            for (int x = 1; x + 1 < sceneW; ++x)
                for (int y = 1; y + 1 < sceneH; ++y)
                    if (drawn(x, y)) {
                        edge(x, y);
                        break;
                    }
            EXPECT_GE(edges, 10) << where;
            EXPECT_EQ(edgeMisses.str(), "") << where << " is not found on its leftmost or topmost drawn pixels";
            EXPECT_GE(seenPoints, 5) << where << " can hardly be seen";
            EXPECT_EQ(found, seenPoints) << where << " is not found where it is seen:" << misses.str();
            hidden += hiddenPoints;
        }
    }
    EXPECT_EQ(places, 30);
    EXPECT_GE(hidden, 100) << "the draws hide hardly anything behind the front pieces";
    // The candle in the close-up lies where the garden's front pieces are, under the close-up's picture: seen there,
    // and found, those pieces cover nothing in that view.
    EXPECT_GE(overGardenPieces, 20) << "no place of the candle lies over a garden piece the close-up hides";
    // The draws put things behind the garden's front pieces; none is behind a piece the close-up hides.
    EXPECT_GE(coversSeen.size(), 3u);
    for (const std::string& cover : coversSeen)
        EXPECT_EQ(cover.rfind("front_", 0), 0u) << cover;
    kx::core::CTextureManager::Instance().Reset();
}

} // namespace
