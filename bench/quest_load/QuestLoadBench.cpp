// A generated quest of 50 levels x 10 scenes x 100 objects (every tenth a group of two states, and two areas a
// scene) loaded the way the game starts: from "properties/quest.bindump" and, in the same run, from
// "properties/quest.xml" (parsed and built into the image), each followed by building one level. Prints both times
// and the ratio xml/image.
// Usage: bench_quest_load [levels] [rounds]

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "quest/QuestData.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes the quest as XML text. Ids count up from zero inside their parent, so every scene holds
// the same object_0, object_1 and so on, and the same arguments always give the same text.
std::string MakeQuest(int levels, int scenes, int objects)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Quest>\n";
    for (int l = 0; l < levels; ++l) {
        const std::string lid = "level_" + std::to_string(l);
        xml += "<level id=\"" + lid + "\" s1=\"quest.level_ready = " + std::to_string(l) + "\" s2=\"\">\n";
        // Comparing s with 0 gives the flags value: "1" for the first scene of a level, "0" for
        // the others.
        for (int s = 0; s < scenes; ++s) {
            xml += " <scene id=\"scene_" + std::to_string(s) + "\" flags=\"" + std::to_string(s == 0) +
                   "\" script=\"quest.ShowScene(_current_scene)\" size=\"1024 600\" offset=\"0 0\">\n  <objects>\n";
            for (int o = 0; o < objects; ++o) {
                const std::string oid = "object_" + std::to_string(o);
                // With 100 objects x stays below 1024 without wrapping, while y wraps from object
                // 86 on. Object 99 lands at x 990 and y 693 % 600 = 93.
                const std::string place = "offset=\"" + std::to_string(o * 10 % 1024) + " " +
                                          std::to_string(o * 7 % 600) + "\" size=\"48 32\" angle=\"0.25\"";
                // Objects 9, 19 and so on to 99 become groups, ten in a scene of 100; the other
                // ninety are plain images.
                if (o % 10 == 9) {
                    xml += "   <group id=\"" + oid +
                           "\" hint=\"a drawer\" s1=\"quest.Open(self)\">\n"
                           "    <object type=\"image\" id=\"__inv\" " +
                           place +
                           " image_id=\"drawer_inv\"/>\n"
                           "    <object type=\"image\" id=\"__cur\" " +
                           place +
                           " image_id=\"drawer_cur\"/>\n"
                           "   </group>\n";
                } else {
                    // Image ids repeat after 40, so object 45 shares item_5 with object 5.
                    xml += "   <object type=\"image\" id=\"" + oid + "\" hint=\"item " + std::to_string(o) +
                           "\" s1=\"quest.Take(self)\" " + place + " color=\"-1\" image_id=\"item_" +
                           std::to_string(o % 40) + "\"/>\n";
                }
            }
            xml += "  </objects>\n  <areas>\n";
            for (int a = 0; a < 2; ++a)
                xml += "   <area id=\"area_" + std::to_string(a) +
                       "\" s1=\"quest.Go()\" offset=\"100 100\" "
                       "size=\"40 40\"><point offset=\"80 80\"/><point offset=\"120 80\"/><point offset=\"120 120\"/>"
                       "<point offset=\"80 120\"/></area>\n";
            xml += "  </areas>\n </scene>\n";
        }
        xml += "</level>\n";
    }
    return xml + "</Quest>\n";
}

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Best of the rounds: loading the quest data, then building one level from it.
double TimeLoad(const char* dumpPath, int rounds, size_t& objects)
{
    // Larger than a round can take, so the first round always replaces it.
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // A new object each round, made before the clock starts, so no round finds data that an
        // earlier one left in it.
        qe::CQuestData data;
        const auto start = std::chrono::steady_clock::now();
        data.Load(dumpPath, "properties/quest.xml");
        // This id is in the quest only when it has at least 26 levels, since numbering starts at
        // level_0.
        qe::CLevelPtrT level = data.CreateLevel("level_25");
        // The clock is read before the counting below, which therefore adds nothing to the time.
        best = std::min(best, Millis(std::chrono::steady_clock::now() - start));
        // Reset each round, so the caller gets the count of the last round and not a sum over
        // rounds. It stays 0 when no level was built.
        objects = 0;
        if (level)
            for (const auto& s : level->GetScenes())
                objects += s->EnumChilds();
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number turns into 0 in atoi and is raised to 1 here.
    const int levels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    kx::diag::Supress(true);
    // The process id keeps runs at the same time out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kx_bench_quest_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "properties");
    // All quest paths below are relative, so this must come before the first file is written or
    // loaded.
    std::filesystem::current_path(folder);
    const std::string xml = MakeQuest(levels, 10, 100);
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before it is loaded below.
    std::ofstream("properties/quest.xml", std::ios::binary) << xml;
    {
        qe::CQuestData built;
        // No file of the first name is ever written, which leaves the XML as the source. The image
        // is then written from this data, so both timed paths describe the same quest.
        built.Load("properties/none.bindump", "properties/quest.xml");
        if (!built.WriteDump("properties/quest.bindump")) {
            std::fprintf(stderr, "no image written\n");
            return 1;
        }
    }
    size_t imageObjects = 0, xmlObjects = 0;
    const double image = TimeLoad("properties/quest.bindump", rounds, imageObjects);
    const double fromXml = TimeLoad("properties/none.bindump", rounds, xmlObjects);
    std::printf("quest: %d levels x 10 scenes x 100 objects, XML %.1f MB, image %.1f MB\n", levels,
                double(xml.size()) / 1e6, double(std::filesystem::file_size("properties/quest.bindump")) / 1e6);
    std::printf("from quest.bindump: %8.2f ms (level of %zu clickable objects built)\n", image, imageObjects);
    std::printf("from quest.xml:     %8.2f ms (level of %zu clickable objects built)\n", fromXml, xmlObjects);
    std::printf("ratio xml/image: %.1f (goal: at least 5)\n", fromXml / image);
    // Step out of the folder first, as some systems refuse to remove the current directory.
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    // Success means that both paths built a level with the same, non-zero number of objects. The
    // ratio is only printed and does not affect the exit status.
    return imageObjects == xmlObjects && imageObjects > 0 ? 0 : 1;
}
