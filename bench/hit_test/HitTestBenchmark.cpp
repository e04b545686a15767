// Hit tests of a scene of 1,000 turned and scaled picture objects with alpha masks and 100 concave areas, at random
// points, in scene order (the first hit wins, objects before areas), through the quest objects; and in the same run the
// same tests done the obvious way: each object's placement matrix inverted to map the point into its texture and the
// alpha read from a plain copy of the mask, each area by the textbook crossing-number loop. Prints tests per second of
// both, their ratio and how many answers agree.
// Usage: bench_hit_test [points] [rounds]

#include "tests/support/TextureFixtures.h"

#include "core/misc/FloatMatrix.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TexturesAlpha.h"
#include "quest/objects/Area.h"
#include "quest/objects/ImageObject.h"
#include "tests/support/core/SourceDir.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kx::misc::Vector;

// The program sets up textures and masks on disk, builds one random scene in two forms, times the
// same points against both, and compares the answers. One disc formula feeds both the mask file
// the engine loads and the plain alpha copies, so the two sides test the same shapes. Both scenes
// number their answers alike: an object's index, then 1000 plus an area's index, or -1 for a miss.
// The textures and masks are loaded before the objects that name them are built, and a failure
// there ends the run before anything is timed.
constexpr int Objects = 1000, Areas = 100, Textures = 8, TexSize = 32;
constexpr float SceneW = 1024, SceneH = 768;

// Texture t: a disc of radius 8 + t, so the textures differ.
bool DiscOpaque(int t, int x, int y)
{
    // Distances are taken from texel centres, so the disc is symmetric about the middle: x = 0
    // gives -15.5 and x = 31 gives 15.5. With eight textures the radius runs from 8 to 15, which
    // keeps each disc inside the 32-texel square.
    const float dx = float(x) + 0.5f - TexSize / 2, dy = float(y) + 0.5f - TexSize / 2;
    const float r = 8.0f + float(t);
    return dx * dx + dy * dy <= r * r;
}

std::string TextureName(int t) { return "disc" + std::to_string(t); }

// Declared textures and their masks in a scratch game folder.
bool PrepareContent(kx::core::CTextureDeclarations& declarations)
{
    char folder[] = "/tmp/kx_bench_hit_XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0)
        return false;
    std::filesystem::create_directories("gfx");
    std::filesystem::copy_file(std::filesystem::path(kx::test::SourceDir()) / "samples/demo/gfx/clip_ball.png",
                               "gfx/disc.png");
    // All the ids share one picture, so it is the mask stored under each id that tells the
    // textures apart.
    std::string xml = "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/disc.png\"/></surfaces>";
    std::vector<kx::test::AlphaMaskShape> masks;
    for (int t = 0; t < Textures; ++t) {
        xml += "<image id=\"" + TextureName(t) + "\" path=\"gfx/disc.png\"/>";
        kx::test::AlphaMaskShape mask{TextureName(t), TexSize, TexSize, false, false, 1, {}};
        for (int y = 0; y < TexSize; ++y)
            for (int x = 0; x < TexSize; ++x) {
                // A run is one 16-bit word: the top bit says opaque, the low 15 bits hold the
                // length. Runs carry on across row ends. Disc 0 first turns opaque at row 8,
                // column 13, so its runs begin with 269 (8 * 32 + 13) and then 0x8006. A mask has
                // 1024 texels, so a length cannot grow into the top bit.
                const uint16_t bit = DiscOpaque(t, x, y) ? 0x8000 : 0;
                if (!mask.runs.empty() && (mask.runs.back() & 0x8000) == bit)
                    ++mask.runs.back();
                else
                    mask.runs.push_back(uint16_t(bit | 1));
            }
        masks.push_back(mask);
    }
    kx::test::WriteFile("properties/resources.xml", xml + "</resources>");
    kx::test::WriteFile("properties/texturesalpha.bindump", kx::test::WriteAlphaMasks(masks));
    if (!declarations.BuildFromXml("properties/resources.xml"))
        return false;
    kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
    kx::graphics::CTexturesAlpha::Instance().Load();
    return kx::graphics::CTexturesAlpha::Instance().IsLoaded();
}

// The obvious way: the scene-to-texel matrix of each object, and plain alpha copies.
struct PlainObject {
    kx::misc::FloatMatrix toTexel;
    // Points into PlainScene::alpha, so that vector must be complete before objects are added;
    // growing it later would leave this pointer dangling.
    const std::vector<uint8_t>* alpha;
};

struct PlainScene {
    std::vector<std::vector<uint8_t>> alpha;
    std::vector<PlainObject> objects;
    std::vector<std::vector<Vector<float>>> areas;

    int Hit(const Vector<float>& p) const
    {
        for (size_t i = 0; i < objects.size(); ++i) {
            const Vector<float> t = objects[i].toTexel.TransformPoint(p);
            // The range is checked on the floats, before the casts: -0.4 would truncate to 0 and
            // wrongly read the first column. A point mapped to (13.7, 8.2) reads entry 8 * 32 + 13
            // = 269.
            if (t.X >= 0 && t.Y >= 0 && t.X < TexSize && t.Y < TexSize &&
                (*objects[i].alpha)[size_t(int(t.Y)) * TexSize + size_t(int(t.X))])
                return int(i);
        }
        for (size_t a = 0; a < areas.size(); ++a) {
            const auto& v = areas[a];
            bool inside = false;
            // j starts at the last corner, so the closing edge is counted too. An edge counts only
            // when its ends lie on different sides of p.Y, which also skips level edges and keeps
            // the divisor from being zero. For the edge (0,0)-(10,10) and the point (2,5) the
            // crossing is at x = 5, right of the point, so inside flips.
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
                if ((v[i].Y > p.Y) != (v[j].Y > p.Y) &&
                    p.X < (v[j].X - v[i].X) * (p.Y - v[i].Y) / (v[j].Y - v[i].Y) + v[i].X)
                    inside = !inside;
            if (inside)
                return Objects + int(a);
        }
        return -1;
    }
};

struct QuestScene {
    std::vector<qe::CBaseSceneObjectPtrT> objects;
    std::vector<qe::CAreaPtrT> areas;

    // Must keep the order and numbering of PlainScene::Hit, since main compares the two answers as
    // plain integers.
    int Hit(const Vector<float>& p) const
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->IsContains(p))
                return int(i);
        for (size_t a = 0; a < areas.size(); ++a)
            if (areas[a]->IsContains(p))
                return Objects + int(a);
        return -1;
    }
};

void Build(QuestScene& quest, PlainScene& plain, std::mt19937& random)
{
    // Sizes of 16 to 96 over a 32-texel texture scale each axis by 0.5 to 3, independently of the
    // other.
    std::uniform_real_distribution<float> x(0, SceneW), y(0, SceneH), size(16, 96), angle(0, 6.2831853f);
    for (int t = 0; t < Textures; ++t) {
        std::vector<uint8_t> a(TexSize * TexSize);
        for (int py = 0; py < TexSize; ++py)
            for (int px = 0; px < TexSize; ++px)
                a[size_t(py * TexSize + px)] = DiscOpaque(t, px, py) ? 255 : 0;
        plain.alpha.push_back(std::move(a));
    }
    for (int i = 0; i < Objects; ++i) {
        auto* o = new qe::CImageObject();
        const int t = i % Textures;
        o->SetTextureId(qe::ObjectId(TextureName(t)));
        const Vector<float> pos(x(random), y(random)), s(size(random), size(random));
        const float a = angle(random);
        o->SetPos(pos);
        o->SetSize(s);
        o->SetAngle(a);
        quest.objects.push_back(o);
        // Texel -> scene: scale, move the texture's centre to the origin, turn, move to the position; inverted.
        const kx::misc::FloatMatrix toScene = kx::misc::MatrixTranslation(-TexSize / 2.0f, -TexSize / 2.0f) *
                                              kx::misc::MatrixScale(s.X / TexSize, s.Y / TexSize) *
                                              kx::misc::MatrixRotation(a) * kx::misc::MatrixTranslation(pos.X, pos.Y);
        // The position is where the texture's centre lands. With size 64 by 64, no turn and
        // position (100, 100), the scene point (110, 100) maps back to texel (21, 16), which is
        // inside even the smallest disc.
        plain.objects.push_back({kx::misc::MatrixInvert(toScene), &plain.alpha[size_t(t)]});
    }
    std::uniform_int_distribution<int> corners(6, 12);
    std::uniform_real_distribution<float> radius(10, 60);
    for (int i = 0; i < Areas; ++i) {
        const Vector<float> c(x(random), y(random));
        const int n = corners(random);
        std::vector<Vector<float>> points;
        for (int k = 0; k < n; ++k) {
            // Angles grow evenly around the centre while each corner draws its own radius, so the
            // outline may be dented but does not cross itself.
            const float r = radius(random), phi = 6.2831853f * float(k) / float(n);
            points.push_back({c.X + r * std::cos(phi), c.Y + r * std::sin(phi)});
        }
        qe::CAreaPtrT area(new qe::CArea());
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            area->InsertPoint(new qe::CAreaPoint(*it), nullptr);
        quest.areas.push_back(area);
        plain.areas.push_back(points);
    }
}

template <class Scene>
double Run(const Scene& scene, const std::vector<Vector<float>>& points, int rounds, std::vector<int>& answers)
{
    // Sized before the clock starts, so the allocation is not timed. Each round overwrites the
    // answers of the one before.
    answers.assign(points.size(), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < points.size(); ++i)
            answers[i] = scene.Hit(points[i]);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    kx::core::CTextureDeclarations declarations;
    if (!PrepareContent(declarations)) {
        std::fprintf(stderr, "cannot prepare the textures and their masks\n");
        return 1;
    }
    // The fixed seed repeats the same scene and points from run to run. Build and the points below
    // draw from this one generator, so an added or removed draw changes everything after it.
    std::mt19937 random(11);
    QuestScene quest;
    PlainScene plain;
    Build(quest, plain, random);
    std::uniform_real_distribution<float> x(0, SceneW), y(0, SceneH);
    std::vector<Vector<float>> points(static_cast<size_t>(count));
    for (auto& p : points)
        p = {x(random), y(random)};

    std::vector<int> questAnswers, plainAnswers;
    double questBest = 1e30, plainBest = 1e30;
    // Each turn runs both sides over all rounds, and each side keeps its shortest turn.
    for (int turn = 0; turn < 3; ++turn) {
        questBest = std::min(questBest, Run(quest, points, rounds, questAnswers));
        plainBest = std::min(plainBest, Run(plain, points, rounds, plainAnswers));
    }
    size_t agree = 0, hits = 0, objectTests = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        agree += questAnswers[i] == plainAnswers[i];
        // An answer of 41 means 42 tests, area 3 (answer 1003) means 1004, and a miss means all
        // 1100.
        hits += questAnswers[i] >= 0;
        // Tests made for this point: every object and area up to the first hit.
        objectTests += questAnswers[i] < 0 ? size_t(Objects + Areas) : size_t(questAnswers[i] + 1);
    }
    const double queries = double(count) * rounds;
    // The count comes from the quest answers and serves both sides' rates. It is multiplied by
    // rounds because a best time covers all the rounds of one turn.
    const double tests = double(objectTests) * rounds;
    std::printf("scene of %d picture objects with alpha masks and %d areas; %d random points x %d rounds, best of 3\n",
                Objects, Areas, count, rounds);
    std::printf("quest objects: %10.0f object hit tests/s  (%8.0f scene queries/s)\n", tests / questBest,
                queries / questBest);
    std::printf("obvious way:   %10.0f object hit tests/s  (%8.0f scene queries/s)\n", tests / plainBest,
                queries / plainBest);
    // The ratio is plain time over quest time, so 0.4 s against 0.2 s prints 2.00 and above 1
    // means the quest objects are faster. Disagreeing answers are only reported; they do not
    // change the exit code.
    std::printf("ratio quest/obvious: %.2f; answers agree on %zu of %d points (%zu hits)\n", plainBest / questBest,
                agree, count, hits);
    return 0;
}
