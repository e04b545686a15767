// The particle declarations: XML read into 384-byte records sorted by id, the values as the declaration files write
// them, the image written to "properties/particles.bindump" and read back, and damaged images refused.

#include "ParticleFixtures.h"

#include "core/text/NumberText.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using kx::graphics::Color;
using kx::misc::anim::CParticlesLoader;
using kx::misc::anim::ParticleDeclaration;

// The ids stand in the order sparks, inner, alpha, one of them nested in another particle, so
// neither document order nor depth could pass for the sorted order the test expects. The odd
// values are deliberate: a second emission, too few numbers for size and emiter_size, an unknown
// attribute, and colours that are out of range or not numeric.
constexpr const char* FixtureXml = R"(
  <group>
    <particle id="sparks" pos="10 20" direction="0.5" spread="1.5" start_speed_min="3" start_speed_max="4"
              rad_acc_min="5" rad_acc_max="6" tang_acc_min="7" tang_acc_max="8" grav_min="9" grav_max="10"
              wind_min="11" wind_max="12" life_time_min="100" life_time_max="200" max_life_particles="99"
              emission="33.5" system_life_time="1000" flags="2560" wind_direction="0.25" emiter_type="1"
              emiter_size="12" emiter_angle="0.75" spin="1 2 3 4 5" size="0.5 1" start_color="-16777216"
              mid_color="4278190080" end_color="16777215" var_color="  +7xyz" base_var_color="abc" tex_id="dot"
              unknown="1" emission="44">
      <particle id="inner"/>
    </particle>
  </group>
  <other id="not_a_particle"/>
  <particle id="alpha"/>)";

class ParticlesLoaderTest : public ::testing::Test {
protected:
    // The store is a singleton that outlives each test, so it is emptied here, or the effects of
    // one test would be found by the next.
    void TearDown() override { CParticlesLoader::Instance().Release(); }
    CParticlesLoader& store = CParticlesLoader::Instance();
    // Entered before the test body runs, so the relative "properties/..." paths of the tests
    // resolve inside the scratch folder.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
};

// Reads byte for byte: binary mode and stream buffer iterators skip no whitespace and translate
// nothing. A file that can't be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ParticlesLoaderTest, XmlCompilesToSortedRecordsWithTheDeclaredValues)
{
    kx::test::LoadParticlesXml(FixtureXml);
    ASSERT_EQ(store.GetCount(), 3u);
    // An 8-byte header, the magic and then the record count, four bytes each, followed by the
    // records without gaps: 8 + 3 * 384 = 1160 bytes.
    EXPECT_EQ(store.GetSize(), 8u + 3 * 384);
    uint32_t magic = 0;
    std::memcpy(&magic, store.GetImage(), 4);
    EXPECT_EQ(magic, 0x01524150u);
    const auto* records = reinterpret_cast<const ParticleDeclaration*>(store.GetImage() + 8);
    EXPECT_EQ(records[0].id.view(), "alpha");
    EXPECT_EQ(records[1].id.view(), "inner");
    EXPECT_EQ(records[2].id.view(), "sparks");

    const ParticleDeclaration* d = store.Find("sparks");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pos.X, 10);
    EXPECT_EQ(d->pos.Y, 20);
    EXPECT_FLOAT_EQ(d->direction, 0.5f);
    EXPECT_FLOAT_EQ(d->spread, 1.5f);
    EXPECT_EQ(d->startSpeedMin, 3);
    EXPECT_EQ(d->startSpeedMax, 4);
    EXPECT_EQ(d->radAccMin, 5);
    EXPECT_EQ(d->tangAccMax, 8);
    EXPECT_EQ(d->gravMax, 10);
    EXPECT_EQ(d->windMin, 11);
    EXPECT_EQ(d->lifeTimeMin, 100);
    EXPECT_EQ(d->lifeTimeMax, 200);
    EXPECT_EQ(d->maxLifeParticles, 99);
    EXPECT_EQ(d->emission, 44) << "the last of two equal attributes wins";
    EXPECT_EQ(d->systemLifeTime, 1000);
    EXPECT_EQ(d->flags, 2560u);
    EXPECT_FLOAT_EQ(d->windDirection, 0.25f);
    EXPECT_EQ(d->emitterType, 1);
    EXPECT_EQ(d->emitterSize.X, 12);
    EXPECT_EQ(d->emitterSize.Y, 0) << "a missing second number keeps its default";
    EXPECT_FLOAT_EQ(d->emitterAngle, 0.75f);
    EXPECT_EQ(d->spin.start, 1);
    EXPECT_EQ(d->spin.baseVar, 5);
    EXPECT_EQ(d->size.start, 0.5f);
    EXPECT_EQ(d->size.mid, 1);
    EXPECT_EQ(d->size.end, 0);
    EXPECT_EQ(d->startColor, Color(255, 0, 0, 0)) << "opaque black";
    // 4278190080 is 0xFF000000 unsigned, the same bits as start_color, but it exceeds 2147483647
    // and so is clamped instead of wrapping to opaque black.
    EXPECT_EQ(d->midColor, Color(127, 255, 255, 255)) << "beyond the signed range saturates to 0x7FFFFFFF";
    EXPECT_EQ(d->endColor, Color(0, 255, 255, 255)) << "white with alpha 0";
    EXPECT_EQ(d->varColor, Color(0, 0, 0, 7)) << "leading blanks and a sign, then digits up to the first other";
    EXPECT_EQ(d->baseVarColor, Color(0, 0, 0, 0)) << "no digits reads 0";
    EXPECT_EQ(d->textureId.view(), "dot");
    EXPECT_EQ(d->wind.X, 0);
    // Nothing in the fixture writes this value, so the record has to get it from the loader.
    EXPECT_FLOAT_EQ(d->reserved, 0.0001f);

    const ParticleDeclaration* inner = store.Find("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->startColor, Color()) << "defaults of a new record: opaque white";
    EXPECT_EQ(inner->baseVarColor, Color());
    EXPECT_EQ(inner->maxLifeParticles, 0);
    EXPECT_EQ(store.Find("not_a_particle"), nullptr);
    // A mere prefix of "sparks" must not match: the lookup compares whole ids.
    EXPECT_EQ(store.Find("spark"), nullptr);
    EXPECT_EQ(store.Find(""), nullptr);
}

TEST_F(ParticlesLoaderTest, SingleFileHidesTheFolderAndTheFolderIsReadInNameOrder)
{
    kx::test::WriteFile("properties/particles/b.xml",
                        std::string_view(R"(<?xml version="1.0"?><p><particle id="b"/></p>)"));
    kx::test::WriteFile("properties/particles/a.xml",
                        std::string_view(R"(<?xml version="1.0"?><p><particle id="a"/></p>)"));
    store.Load();
    EXPECT_EQ(store.GetCount(), 2u);
    EXPECT_NE(store.Find("a"), nullptr);
    EXPECT_NE(store.Find("b"), nullptr);

    // Valid XML without a single particle. The count falling from 2 to 0 also shows that a second
    // Load replaces the earlier effects and does not add to them.
    kx::test::WriteFile("properties/particle.xml", std::string_view(R"(<?xml version="1.0"?><none/>)"));
    store.Load();
    EXPECT_EQ(store.GetCount(), 0u) << "the folder is not read when the single file exists, even without effects";
    EXPECT_EQ(store.Find("a"), nullptr);
}

TEST_F(ParticlesLoaderTest, ImageIsWrittenOwnerOnlyAndReadBackInPlaceOfTheXml)
{
    kx::test::LoadParticlesXml(FixtureXml);
    // Copied out because the Load below replaces the store's image, and both the file and the
    // reloaded image are compared with these bytes.
    const std::string compiled(reinterpret_cast<const char*>(store.GetImage()), store.GetSize());
    ASSERT_TRUE(store.SaveBindump());
    const std::string written = ReadAll("properties/particles.bindump");
    EXPECT_EQ(written, compiled);
    struct stat st {};
    ASSERT_EQ(stat("properties/particles.bindump", &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Bytes behind each string's terminator are zero in the file.
    const char* sparks = written.data() + 8 + 2 * 384;
    // The id field takes 96 bytes: an 8-byte length, then 88 for the characters. "sparks" fills
    // bytes 8 to 13, so the check starts at 14, the terminator itself, and runs to the end of the
    // field.
    for (int i = 8 + 6; i < 96; ++i)
        EXPECT_EQ(sparks[i], 0) << i;

    // With the XML gone, the effects found after Load can only come from the image file.
    std::filesystem::remove("properties/particle.xml");
    store.Load();
    EXPECT_FALSE(store.IsCompiled());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(store.GetImage()), store.GetSize()), compiled);
    ASSERT_NE(store.Find("sparks"), nullptr);
    EXPECT_EQ(store.Find("sparks")->emission, 44);
    EXPECT_FALSE(store.SaveBindump()) << "an image read from the file is not written again";
}

TEST_F(ParticlesLoaderTest, DamagedImageLeavesNoEffectsAndIsLoggedWhileTrailingBytesAreTolerated)
{
    kx::test::LoadParticlesXml("<particle id=\"one\"/><particle id=\"two\"/>");
    std::string image(reinterpret_cast<const char*>(store.GetImage()), store.GetSize());

    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    std::string wrongMagic = image;
    // Byte 3 is the top byte of the little-endian magic and holds the revision: 0x01524150 becomes
    // 0x02524150.
    wrongMagic[3] = 2;
    std::string wrongCount = image;
    // Low byte of the count. Three records need 1160 bytes, while this image has 8 + 2 * 384 =
    // 776.
    wrongCount[4] = 3;
    std::string unterminated = image;
    // The length in bytes 8 to 15 stays as it was, so only the characters of the id are damaged.
    std::memset(&unterminated[8 + 8], 'x', 88); // the first id's characters, terminator included
    std::string longLength = image;
    // Low byte of the first id's length: 200 is more than the 88 characters the field can hold.
    longLength[8] = char(200);
    // The records swapped: out of order in the file, still found.
    std::string unsorted = image.substr(0, 8) + image.substr(8 + 384, 384) + image.substr(8, 384);
    const Case cases[] = {
        {"two records and 100 extra bytes", image + std::string(100, '\x55'), true},
        {"records out of order", unsorted, true},
        {"revision 2", wrongMagic, false},
        {"count 3 for two records", wrongCount, false},
        {"an id without its terminator", unterminated, false},
        {"an id longer than its field", longLength, false},
        {"shorter than the header", image.substr(0, 6), false},
    };
    // Without XML a refused image has nothing to be rebuilt from, so the store must end up empty.
    std::filesystem::remove("properties/particle.xml");
    for (const Case& c : cases) {
        kx::test::WriteFile("properties/particles.bindump", std::string_view(c.bytes));
        // A new capture for each case, made before Load, so that a message from one case can't
        // satisfy the check of the next.
        kx::test::CLogCapture log;
        store.Load();
        EXPECT_EQ(store.Find("one") != nullptr, c.accepted) << c.name;
        EXPECT_EQ(store.Find("two") != nullptr, c.accepted) << c.name;
        EXPECT_EQ(log.Contains("'properties/particles.bindump' has wrong format version or is corrupted."), !c.accepted)
            << c.name;
        // The accepted cases run first, so the first refusal also shows that the records loaded
        // before it are dropped.
        if (!c.accepted) {
            EXPECT_EQ(store.GetCount(), 0u) << c.name;
        }
    }
}

TEST_F(ParticlesLoaderTest, DamagedImageOfThisRevisionIsRebuiltFromTheXmlBesideIt)
{
    // The XML stays in place this time, which is what separates this test from the one above.
    kx::test::LoadParticlesXml("<particle id=\"one\"/><particle id=\"two\"/>");
    const std::string image(reinterpret_cast<const char*>(store.GetImage()), store.GetSize());
    std::string wrongMagic = image;
    wrongMagic[3] = 2;
    // The 6-byte image still holds the whole magic, so its revision can be recognised and it is
    // rebuilt. An image of another revision is refused without falling back to the XML, which
    // leaves no effects.
    const struct {
        const char* name;
        std::string bytes;
        bool rebuilt;
    } cases[] = {{"count 3 for two records", image.substr(0, 4) + '\x03' + image.substr(5), true},
                 {"shorter than the header", image.substr(0, 6), true},
                 {"revision 2", wrongMagic, false}};
    for (const auto& c : cases) {
        kx::test::WriteFile("properties/particles.bindump", std::string_view(c.bytes));
        kx::test::CLogCapture log;
        store.Load();
        // Logged in all three cases, also when the rebuild succeeds.
        EXPECT_TRUE(log.Contains("'properties/particles.bindump' has wrong format version or is corrupted.")) << c.name;
        // True after a build from XML, false after reading an image, so it tells which way the
        // effects came.
        EXPECT_EQ(store.IsCompiled(), c.rebuilt) << c.name;
        EXPECT_EQ(store.GetCount(), c.rebuilt ? 2u : 0u) << c.name;
    }
}

} // namespace
