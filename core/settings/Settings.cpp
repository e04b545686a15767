#include "core/settings/Settings.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/ContentFile.h"
#include "core/files/FileFunctions.h"
#include "core/settings/AttributeCheck.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlReader.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace kx::core {

namespace {

bool ReadDiskFile(const std::string& path, std::string& bytes) { return ReadRegularFile(path, bytes); }

// Property files are game content: the language folder and "game.pack" apply to them like to every other file.
bool ReadContentFile(const std::string& path, std::string& bytes) { return CContentFile::ReadText(path, bytes); }

CSettings::ContentReader& Reader()
{
    static CSettings::ContentReader* reader = new CSettings::ContentReader(ReadContentFile);
    return *reader;
}

// Per-element state of the loader, indexed like the reader's element stack.
struct LoadState {
    CSettingsGroup* root = nullptr;
    CSettingsGroup* groups[misc::kXmlMaxDepth] = {};
    bool named[misc::kXmlMaxDepth] = {};
    misc::InternedString namedAs[misc::kXmlMaxDepth];
    // The group whose values are being appended, sorted once its start tag ends (or the document does).
    CSettingsGroup* unsorted = nullptr;
    bool reportedUnsupported = false;

    void SortValues()
    {
        if (unsorted)
            unsorted->SortValues();
        unsorted = nullptr;
    }

    void Unsupported(const char* what)
    {
        if (!reportedUnsupported)
            KX_LOG("core", diag::LogWarning, "CSettings: %s; the element and its children are skipped", what);
        reportedUnsupported = true;
    }
};

constexpr std::string_view kNamedObject = "named_object";

// The document each loaded top element came from, for the reports that name the file; an entry whose element
// went away (its serial no longer lives there) is dropped by the next registration.
struct Source {
    const CSettingsGroup* element;
    misc::LiveSerial serial;
    std::string path;
};
struct Sources {
    std::mutex mutex;
    std::vector<Source> list;
};
Sources& LoadedSources()
{
    static Sources* sources = new Sources();
    return *sources;
}
void RegisterSource(const CSettingsGroup* element, std::string_view path)
{
    Sources& s = LoadedSources();
    const std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.list, [](const Source& e) { return misc::LiveSerialOf(e.element) != e.serial; });
    s.list.push_back({element, misc::LiveSerialOf(element), std::string(path)});
}

void OnElementStart(void* user, misc::XmlStackEntry* stack, int depth)
{
    auto& state = *static_cast<LoadState*>(user);
    const std::string_view name(stack[depth].name.data, stack[depth].name.size);
    state.groups[depth] = nullptr;
    state.named[depth] = false;
    state.namedAs[depth] = misc::InternedString();

    CSettingsGroup* parent = nullptr;
    misc::InternedString registration;
    if (depth == 0) {
        parent = state.root;
    } else if (state.groups[depth - 1]) {
        parent = state.groups[depth - 1];
    } else if (state.named[depth - 1]) {
        // A named object's children belong to the group that encloses the named object.
        parent = depth - 1 == 0 ? state.root : state.groups[depth - 2];
        registration = state.namedAs[depth - 1];
        if (!parent) {
            state.Unsupported("a named_object directly inside another");
            return;
        }
    } else {
        return; // inside a skipped element
    }

    if (name == kNamedObject) {
        state.named[depth] = true;
        return;
    }
    // The group and its count in one block, made in document order: a screen's load reads the groups in that order.
    const CSettingsGroup::Ptr group = boost::make_shared<CSettingsGroup>(misc::InternedString(name));
    group->SetLine(stack[depth].line);
    parent->AddChild(group, CSettingsGroup::Name(registration.view()));
    state.groups[depth] = group.get();
}

void OnAttribute(void* user, misc::XmlStackEntry*, int depth, misc::XmlSlice name, misc::XmlSlice value, bool)
{
    auto& state = *static_cast<LoadState*>(user);
    const std::string_view attribute(name.data, name.size);
    if (CSettingsGroup* group = state.groups[depth]) {
        group->AppendValue(misc::InternedString(attribute), std::string_view(value.data, value.size));
        state.unsorted = group;
    } else if (state.named[depth] && attribute == "name")
        state.namedAs[depth] = misc::InternedString(std::string_view(value.data, value.size));
}

void OnStartTagEnd(void* user, misc::XmlStackEntry*, int) { static_cast<LoadState*>(user)->SortValues(); }

} // namespace

void CSettings::SetContentReader(ContentReader reader)
{
    Reader() = reader ? std::move(reader) : ContentReader(ReadContentFile);
}

std::string CSettings::LoadWrittenXml(std::string_view document, std::string_view name)
{
    m_lastLoad = {};
    CSettingsGroup scratch;
    LoadState state;
    state.root = &scratch;
    std::string problem =
        misc::ParseWrittenXml(document, &state, OnElementStart, OnAttribute, OnStartTagEnd, nullptr, nullptr);
    if (!problem.empty()) {
        m_lastLoad.problem = problem;
        return problem;
    }
    state.SortValues();
    const std::vector<Ptr> loaded = scratch.GetChildren();
    for (const Ptr& child : loaded) {
        scratch.RemoveChild(child.get());
        AddChild(child);
        RegisterSource(child.get(), name);
    }
    return {};
}

bool CSettings::LoadXmlBuffer(const char* data, size_t size, std::string_view name, Faults faults)
{
    // Built aside and moved in only when the document was readable; one cut short keeps the groups read so far.
    m_lastLoad = {};
    CSettingsGroup scratch;
    LoadState state;
    state.root = &scratch;
    bool endedEarly = false;
    misc::XmlProblem problem;
    const bool read = misc::ParseXml(data, size, &state, OnElementStart, OnAttribute, OnStartTagEnd, nullptr, nullptr,
                                     &endedEarly, &problem, name);
    state.SortValues(); // a start tag cut short
    if (!read) {
        m_lastLoad.problem = misc::DescribeXmlProblem(problem);
        if (faults == Faults::ToCaller)
            return false;
        if (problem.name.size)
            KX_LOG("core", diag::LogError, "CSettings::LoadXml: file %.*s is not readable: %s", int(name.size()),
                   name.data(), m_lastLoad.problem.c_str());
        else
            KX_LOG("core", diag::LogError, "CSettings::LoadXml: %.*s:%d:%d: %s", int(name.size()), name.data(),
                   problem.line, problem.column, problem.what ? problem.what : "not readable");
        return false;
    }
    if (endedEarly) {
        if (!problem.what)
            problem.what = "cut short";
        m_lastLoad.endedEarly = true;
        m_lastLoad.problem = misc::DescribeXmlProblem(problem);
        if (faults == Faults::ToCaller)
            return false;
        KX_LOG("core", diag::LogWarning, "CSettings::LoadXml: file %.*s ends early (%s), keeping what it holds",
               int(name.size()), name.data(), m_lastLoad.problem.c_str());
    }
    const std::vector<Ptr> loaded = scratch.GetChildren();
    for (const Ptr& child : loaded) {
        scratch.RemoveChild(child.get());
        AddChild(child);
        RegisterSource(child.get(), name);
    }
    return true;
}

namespace {

// The top element is the one whose parent is the settings tree itself (or none).
const CSettingsGroup& TopOf(const CSettingsGroup& group)
{
    const CSettingsGroup* top = &group;
    while (top->GetParent() && top->GetParent()->GetParent())
        top = top->GetParent();
    return *top;
}

bool FindSourcePath(const CSettingsGroup& top, std::string& path)
{
    Sources& s = LoadedSources();
    const std::lock_guard<std::mutex> lock(s.mutex);
    for (const Source& e : s.list)
        if (e.element == &top && misc::LiveSerialOf(&top) == e.serial) {
            path = e.path;
            return true;
        }
    return false;
}

} // namespace

std::string CSettings::SourceOf(const CSettingsGroup& group)
{
    const CSettingsGroup& top = TopOf(group);
    std::string path;
    return FindSourcePath(top, path) ? path : std::string(top.GetId().view());
}

int CSettings::LineOf(const CSettingsGroup& group) { return group.GetLine(); }

bool CSettings::FitsPropertyLimit(std::string_view path, size_t size, const char* channel)
{
    if (size <= MaxPropertyFileBytes)
        return true;
    KX_LOG(channel, diag::LogError, "%.*s is %zu bytes, over the %zu MB a property file may have: it is not read",
           int(path.size()), path.data(), size, MaxPropertyFileBytes >> 20);
    return false;
}

bool CSettings::LoadXml(const std::string& path, Faults faults)
{
    g_learnMissedNames.store(true, std::memory_order_relaxed);
    KX_LOG("core", diag::LogTrace, "CSettings::LoadXml loading %s", path.c_str());
    std::string bytes;
    const bool read = Reader()(path, bytes);
    // A property file far beyond any game's (a damaged or hostile one) would hold the start for many seconds
    // and take gigabytes as settings.
    if (read && bytes.size() > MaxPropertyFileBytes) {
        m_lastLoad = {};
        m_lastLoad.problem = std::to_string(bytes.size()) + " bytes, over the " +
                             std::to_string(MaxPropertyFileBytes >> 20) + " MB a property file may have";
        if (faults == Faults::Said)
            // A script's LoadXml may come at every frame: the box once for each file in a run.
            diag::ShowErrorOnce("Error", ("'" + path + "' is " + m_lastLoad.problem + ": it is not read.").c_str());
        return false;
    }
    if (!read) {
        m_lastLoad = {};
        // A named pipe or a device in the file's place is not read (it would hold the start for ever, or give no
        // end): said as what it is, not as a missing file.
        if (const std::string what = CContentFile::NotAFile(path); !what.empty())
            m_lastLoad.problem = "it is " + what + ", not a file";
        else
            m_lastLoad.missing = true;
        if (faults == Faults::Said)
            KX_LOG("core", diag::LogError, "CSettings::LoadXml failed on file %s: %s", path.c_str(),
                   m_lastLoad.missing ? "the file is missing or empty" : m_lastLoad.problem.c_str());
        return false;
    }
    if (!LoadXmlBuffer(bytes.data(), bytes.size(), path, faults)) {
        if (faults == Faults::Said)
            KX_LOG("core", diag::LogError, "CSettings::LoadXml failed on file %s", path.c_str());
        return false;
    }
    return true;
}

bool CSettings::LoadOptionalXml(const std::string& path)
{
    std::string bytes;
    if (!Reader()(path, bytes) && CContentFile::NotAFile(path).empty()) {
        m_lastLoad = {};
        m_lastLoad.missing = true;
        KX_LOG("core", diag::LogInfo, "CSettings::LoadXml: no %s (optional), nothing of it declared", path.c_str());
        return false;
    }
    return LoadXml(path);
}

bool CSettings::LoadXmlDirect(const std::u16string& path)
{
    const std::string narrow = misc::WideToUtf8(path);
    KX_LOG("core", diag::LogTrace, "CSettings::LoadXml loading %s", narrow.c_str());
    std::filesystem::path full(narrow);
    if (full.is_relative())
        full = std::filesystem::current_path() / full;
    std::string bytes;
    if (!ReadDiskFile(full.string(), bytes)) {
        const std::string what = NotAFile(full.string());
        KX_LOG("core", diag::LogError, "CSettings::LoadXml failed on file %s: %s", narrow.c_str(),
               what.empty() ? std::strerror(errno) : ("it is " + what + ", not a file").c_str());
        return false;
    }
    if (!LoadXmlBuffer(bytes.data(), bytes.size(), narrow)) {
        KX_LOG("core", diag::LogError, "CSettings::LoadXml failed on file %s", narrow.c_str());
        return false;
    }
    return true;
}

} // namespace kx::core
