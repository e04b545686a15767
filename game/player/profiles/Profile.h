#pragma once
// One player profile: progress counters, named variables, the story steps made available, the achievement
// statistics and, per save-game type, the step reached and the checksum of the save file the scripts write.

#include "game/player/profiles/ProfileAchievementsStats.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace game {

class CProfile {
public:
    // Fixed underlying types: scripts may hand over any number, which SetSaveGameType then refuses.
    enum SaveGameType : int { SaveGameTypeBase = 0, SaveGameTypeBonus = 1 };
    enum GameStepType : int { GameStepTypeLevel = 0, GameStepTypeComics = 1 };
    enum LevelStateType : int { LevelStateTypeNew = 0, LevelStateTypeInGame = 1, LevelStateTypeFinished = 2 };

    struct SaveGameRecord {
        int stepType = -1;
        std::u16string step;
        int levelState = 0;
        bool used = false;
        int32_t saveGameCRC = -1;
    };

    // A free-standing profile: empty name and guid.
    CProfile() = default;
    // A new profile with a new guid and a new game guid.
    explicit CProfile(const std::u16string& name);

    const std::u16string& GetName() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }
    const std::u16string& GetGUID() const { return m_guid; }
    const std::u16string& GetGameGUID() const { return m_gameGuid; }
    void SetGameGUID(const std::u16string& guid) { m_gameGuid = guid; }

    int GetPointsCount() const { return m_pointsCount; }
    void SetPointsCount(int value) { m_pointsCount = value; }
    int GetHintsCount() const { return m_hintsCount; }
    void SetHintsCount(int value) { m_hintsCount = value; }
    int GetThermometerPoints() const { return m_thermometerPoints; }
    void SetThermometerPoints(int value) { m_thermometerPoints = value; }
    int GetAlphaThermometerPoints() const { return m_alphaThermometerPoints; }
    void SetAlphaThermometerPoints(int value) { m_alphaThermometerPoints = value; }
    int GetHintsUseCount() const { return m_hintsUseCount; }
    void SetHintsUseCount(int value) { m_hintsUseCount = value; }
    int GetHintsUseFlag() const { return m_hintsUseFlag; }
    void SetHintsUseFlag(int value) { m_hintsUseFlag = value; }

    SaveGameType GetSaveGameType() const { return m_saveGameType; }
    // Only the two types have a record: any other value is refused with a log line.
    void SetSaveGameType(SaveGameType type);
    const std::u16string& GetStep() const { return Record().step; }
    void SetStep(const std::u16string& step) { Record().step = step; }
    int GetStepType() const { return Record().stepType; }
    void SetStepType(int type) { Record().stepType = type; }
    int GetLevelState() const { return Record().levelState; }
    void SetLevelState(int state) { Record().levelState = state; }
    const SaveGameRecord& GetRecord(SaveGameType type) const { return m_records[type == SaveGameTypeBonus]; }

    // The guid with ".sav" or "_bonus.sav" in the profile manager's saves folder; empty for a profile whose
    // guid could not name a file.
    std::u16string GetSaveFileName() const;
    std::u16string GetSaveFileName(const std::u16string& folder) const;
    bool CheckSaveFileCRC() const;
    void UpdateSaveFileCRC();

    void SetVariableValue(const std::string& name, int value)
    {
        NoteScriptText("SetVariableValue", name);
        m_variables[name] = value;
    }
    int GetVariableValue(const std::string& name) const;
    void SetComicsStepAvailable(const std::string& id)
    {
        NoteScriptText("SetComicsStepAvailable", id);
        m_comicsSteps.insert(id);
    }
    void SetLevelStepAvailable(const std::string& id)
    {
        NoteScriptText("SetLevelStepAvailable", id);
        m_levelSteps.insert(id);
    }
    bool IsComicsStepAvailable(const std::string& id) const { return m_comicsSteps.count(id) != 0; }
    bool IsLevelStepAvailable(const std::string& id) const { return m_levelSteps.count(id) != 0; }

    CProfileAchievementsStats& GetAchievementsStats() { return m_stats; }
    const CProfileAchievementsStats& GetAchievementsStats() const { return m_stats; }

    void LoadXml(const kx::core::CSettingsGroup& profileNode);
    void SaveXml(kx::misc::CXmlElement& profileElement) const;

private:
    SaveGameRecord& Record() { return m_records[m_saveGameType]; }
    const SaveGameRecord& Record() const { return m_records[m_saveGameType]; }

    std::u16string m_name;
    std::u16string m_guid;
    std::u16string m_gameGuid;
    int m_pointsCount = 0;
    int m_hintsCount = 0;
    int m_thermometerPoints = 0;
    int m_alphaThermometerPoints = 0;
    int m_hintsUseCount = 0;
    int m_hintsUseFlag = 0;
    std::map<std::string, int> m_variables;
    std::set<std::string> m_comicsSteps;
    std::set<std::string> m_levelSteps;
    CProfileAchievementsStats m_stats;
    SaveGameType m_saveGameType = SaveGameTypeBase;
    SaveGameRecord m_records[2];
};

} // namespace game
