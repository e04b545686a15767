// The file, text, clipboard, bitwise and message-box functions of kx.misc. Every file a script names
// must lie inside the game's folders (ScriptPaths); a refused path answers like a missing file.

#include "bindings/misc/MiscDeclarers.h"
#include "core/FileUtils.h"
#include "core/MessageBox.h"
#include "platform/Clipboard.h"
#include "script/Bind.h"
#include "script/ScriptPaths.h"

#include <cstdint>
#include <string>

namespace kxbind::i {

namespace {

using WString = std::u16string;
using kx::bindings::ScriptPathW;

bool StringCompare(const WString& a, const WString& b)
{
    return a.compare(b) <= 0; // UTF-16 units as unsigned values, a prefix first
}

int BitwiseOr(int a, int b) { return a | b; }
int BitwiseAnd(int a, int b) { return a & b; }
int BitwiseXor(int a, int b) { return a ^ b; }

bool WriteClipboard(const WString& text) { return kx::misc::WriteWindowsClipboardAsText(text); }
bool ReadClipboard(WString& out) { return kx::misc::ReadWindowsClipboardAsText(out); }

WString AppendPath(const WString& path, const WString& more) { return kx::misc::AppendPath(path, more); }

bool CheckExistPath(const WString& path)
{
    const WString real = ScriptPathW(path);
    return !real.empty() && kx::misc::CheckExistPath(real);
}

// A signed 32-bit value: checksums with the top bit set reach scripts as negative numbers.
int CalcFileCRC(const char16_t* path)
{
    const WString real = path ? ScriptPathW(path) : WString();
    return real.empty() ? -1 : static_cast<int32_t>(kx::misc::CalcFileCRC(real));
}

void SetNamedFullAccess(const WString& path, bool inherit)
{
    const WString real = ScriptPathW(path);
    if (!real.empty())
        kx::misc::SetNamedFullAccess(real, inherit);
}

bool Compress(const WString& source, const WString& target)
{
    const WString from = ScriptPathW(source), to = ScriptPathW(target);
    return !from.empty() && !to.empty() && kx::misc::Compress(from, to);
}

bool Uncompress(const WString& source, const WString& target)
{
    const WString from = ScriptPathW(source), to = ScriptPathW(target);
    return !from.empty() && !to.empty() && kx::misc::Uncompress(from, to);
}

void SetCurrentDirectory(const char16_t* path)
{
    const WString real = path ? ScriptPathW(path) : WString();
    if (!real.empty())
        kx::misc::SetCurrentDirectoryW(real);
}

WString GetCurrentDirectory()
{
    WString out;
    kx::misc::GetCurrentDirectoryW(out);
    return out;
}

void MessageBoxA(const char* text, const char* caption, unsigned) { kx::diag::ShowA(caption, text); }

void MessageBoxW(const WString& text, unsigned) { kx::diag::ShowW(text); }

} // namespace

void DeclareTextAndFileFunctions(NamespaceDeclaration& misc)
{
    misc.AddFunction(DeclareFunction("StringCompare", &StringCompare))
        .AddFunction(DeclareFunction("BitwiseOr", &BitwiseOr))
        .AddFunction(DeclareFunction("BitwiseAnd", &BitwiseAnd))
        .AddFunction(DeclareFunction("BitwiseXor", &BitwiseXor))
        .AddFunction(DeclareFunction("WriteWindowsClipboardAsText", &WriteClipboard))
        .AddFunction(DeclareFunction("ReadWindowsClipboardAsText", &ReadClipboard))
        .AddFunction(DeclareFunction("AppendPath", &AppendPath))
        .AddFunction(DeclareFunction("CheckExistPath", &CheckExistPath))
        .AddFunction(DeclareFunction("CalcFileCRC", &CalcFileCRC))
        .AddFunction(DeclareFunction("SetNamedFullAccess", &SetNamedFullAccess))
        .AddFunction(DeclareFunction("Compress", &Compress))
        .AddFunction(DeclareFunction("Uncompress", &Uncompress))
        .AddFunction(DeclareFunction("SetCurrentDirectory", &SetCurrentDirectory))
        .AddFunction(DeclareFunction("GetCurrentDirectory", &GetCurrentDirectory));
}

void DeclareMessageBoxFunctions(NamespaceDeclaration& misc)
{
    misc.AddFunction(DeclareFunction("MessageBox", &MessageBoxA))
        .AddFunction(DeclareFunction("MessageBoxW", &MessageBoxW));
}

} // namespace kxbind::i
