#include "game/player/profiles/ScriptText.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlElement.h"
#include "script/bind/ReportText.h"

namespace game {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const size_t n = kx::misc::Utf8SequenceAt(text.substr(at));
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

// A byte that an XML attribute cannot hold as a character (XML 1.0 allows of the control characters only the tab and
// the line ends): a zero byte above all, which a C text would take for the end of the name.
bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// What keeps the text from being written as it is: null when nothing does.
const char* Unwritable(std::string_view text)
{
    if (!IsUtf8(text))
        return "is not UTF-8";
    for (const char c : text)
        if (IsControl(c))
            return c == '\0' ? "holds a zero byte" : "holds a control character";
    return nullptr;
}

// Each byte that begins no UTF-8 letter, and each control byte, as U+FFFD: what a person reads of the text.
std::string Readable(std::string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t n = IsControl(text[at])                           ? 0
                         : static_cast<unsigned char>(text[at]) < 0x80 ? 1
                                                                       : kx::misc::Utf8SequenceAt(text.substr(at));
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        out.append(text.substr(at, n));
        at += n;
    }
    return out;
}

// Only the digits kHex writes: bytes with any other are taken as altered by hand.
int WrittenHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string BytesName(const char* name) { return std::string(name) + "_bytes"; }

} // namespace

void WriteScriptText(kx::misc::CXmlElement& element, const char* name, const std::string& text)
{
    if (!Unwritable(text)) {
        element.Attr(name, kx::misc::EscapeXml(text).c_str());
        return;
    }
    element.Attr(name, kx::misc::EscapeXml(Readable(text)).c_str());
    std::string hex;
    for (const char c : text) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    element.Attr(BytesName(name).c_str(), hex.c_str());
}

std::string ReadScriptText(const kx::core::CSettingsGroup& node, const char* name)
{
    const std::string bytesName = BytesName(name);
    if (!node.IsValue(bytesName.c_str()))
        return node.GetValue(name);
    const std::string& hex = node.GetValue(bytesName.c_str());
    std::string bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2) {
        const int high = WrittenHexDigit(hex[at]);
        const int low = WrittenHexDigit(hex[at + 1]);
        // Bytes altered by hand are not guessed at: the readable form is what there is.
        if (high < 0 || low < 0)
            return node.GetValue(name);
        bytes += char(high * 16 + low);
    }
    return hex.size() % 2 == 0 ? bytes : node.GetValue(name);
}

void WriteScriptWide(kx::misc::CXmlElement& element, const char* name, const std::u16string& text)
{
    WriteScriptText(element, name, kx::misc::WideToUtf8Whole(text));
}

std::u16string ReadScriptWide(const kx::core::CSettingsGroup& node, const char* name)
{
    std::u16string text;
    if (!kx::misc::Utf8ToWideWhole(ReadScriptText(node, name), text))
        text = kx::misc::Utf8ToWide(node.GetValue(name));
    return text;
}

void NoteScriptText(const char* call, std::string_view text)
{
    const char* why = Unwritable(text);
    if (!why)
        return;
    const std::string where = kxbind::i::CallingLocation();
    std::string report = std::string(call) + ": \"" + Readable(text.substr(0, 80)) + "\" " + why +
                         ": it is kept and saved byte for byte, and reads back as given";
    if (!where.empty())
        report += " at " + where;
    if (kx::diag::AdmitReport("game", std::string(call) + " " + where, kx::diag::Repeats::Silent))
        KX_LOG("game", kx::diag::LogWarning, "%s", report.c_str());
}

} // namespace game
