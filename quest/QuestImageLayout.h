#pragma once
// The layout of the quest's binary image, shared by its writer (QuestImageWriter.cpp) and its reader
// (QuestImageReader.cpp).

#include <cstddef>
#include <cstdint>

namespace qe::quest_image {

// The records of the image, little-endian, each field's byte offset from the start of its record. Levels, scenes
// and object entries begin with an id block; a record's texts follow its fixed part, each in a slot of a multiple
// of 4 bytes.
constexpr size_t IdCapacity = 88;
struct IdBlock {
    static constexpr size_t Length = 0;   // u16, below the capacity
    static constexpr size_t Capacity = 2; // u16, always IdCapacity
    static constexpr size_t Hash = 4;     // u16, then u16 0
    static constexpr size_t Text = 8;     // IdCapacity bytes, zero-padded
    static constexpr size_t Size = Text + IdCapacity;
};
struct LevelRecord {
    static constexpr size_t ScriptSlot = IdBlock::Size; // u16, the level script's slot
    static constexpr size_t StartSlot = 98;             // u16, the start script's slot
    static constexpr size_t SceneCount = 100;           // u32
    static constexpr size_t Length = 104;               // u32, the whole level with its scenes
    static constexpr size_t Size = 108;                 // then the two scripts, then the scenes
};
struct SceneRecord {
    static constexpr size_t Flags = IdBlock::Size; // u32
    static constexpr size_t SceneSize = 100;       // two f32
    static constexpr size_t Offset = 108;          // two f32
    static constexpr size_t ScriptSlot = 116;      // u32
    static constexpr size_t Length = 120;          // u32, the whole scene with its entries
    static constexpr size_t ObjectCount = 124;     // u16, top-level objects and groups
    static constexpr size_t AreaCount = 126;       // u16
    static constexpr size_t Size = 128;            // then the script, the objects, the areas
};
// The start of every object, group and area entry; the kind's own record follows its texts.
struct BaseRecord {
    static constexpr size_t Flags = IdBlock::Size; // u32
    static constexpr size_t ScriptSlots = 100;     // four u16
    static constexpr size_t HintSlot = 108;        // u16
    static constexpr size_t Kind = 110;            // u16
    static constexpr size_t Size = 112;            // then the hint and the four scripts
};
// An image or clip object: the id of its texture or clip, then its look.
struct PictureRecord {
    static constexpr size_t Red = IdBlock::Size; // four u16: red, green, blue, alpha
    static constexpr size_t Green = 98;
    static constexpr size_t Blue = 100;
    static constexpr size_t Alpha = 102;
    static constexpr size_t Pos = 104;         // two f32
    static constexpr size_t PictureSize = 112; // two f32
    static constexpr size_t Angle = 120;       // f32
    static constexpr size_t ImageSize = 124;   // an image ends here
    static constexpr size_t UseAlpha = 124;    // a clip's: u8, then three bytes 0
    static constexpr size_t ClipSize = 128;
};
struct GroupRecord {
    static constexpr size_t Length = 0; // u32, the whole group with its children
    static constexpr size_t Count = 4;  // u32, the child entries that follow
    static constexpr size_t Size = 8;
};
struct AreaRecord {
    static constexpr size_t Pos = 0;         // two f32
    static constexpr size_t AreaSize = 8;    // two f32
    static constexpr size_t Angle = 16;      // f32
    static constexpr size_t PointCount = 20; // u32, the points (two f32 each) that follow
    static constexpr size_t Size = 24;
};
constexpr size_t PointRecordSize = 8;
static_assert(LevelRecord::Length + 4 == LevelRecord::Size && SceneRecord::AreaCount + 2 == SceneRecord::Size &&
                  BaseRecord::ScriptSlots + 4 * 2 == BaseRecord::HintSlot && BaseRecord::Kind + 2 == BaseRecord::Size &&
                  PictureRecord::Angle + 4 == PictureRecord::ImageSize &&
                  AreaRecord::PointCount + 4 == AreaRecord::Size && GroupRecord::Count + 4 == GroupRecord::Size,
              "each record's last field ends it");
// One record with its texts never grows beyond what the format's builders stage at once.
constexpr size_t MaxRecordBytes = 0x20000;
constexpr size_t MaxShortText = 65531;
// A scene's objects (groups included) and its areas are each counted in a u16.
constexpr int MaxSceneEntries = 0xFFFF;

enum Kind : uint16_t { KindNone = 0, KindGroup = 1, KindImage = 2, KindClip = 3, KindArea = 4 };

inline uint32_t SlotSize(size_t n) { return n ? uint32_t((n & ~size_t(3)) + 4) : 0; }

} // namespace qe::quest_image
