// The file, text, clipboard, bitwise and message-box functions of kx.misc. Every file a script names
// must lie inside the game's folders (ScriptPaths); a refused path answers like a missing file.

#include "bindings/misc/MiscBinder.h"
#include "core/diag/MessageBox.h"
#include "core/files/FileUtils.h"
#include "platform/Clipboard.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

#include <cstdint>
#include <string>

namespace kx::bindings {

using kxbind::i::DeclareFunction;
using kxbind::i::ScriptPath;

namespace {

using WString = std::u16string;
using Path = ScriptPath<const WString&>;
using PathText = ScriptPath<const char16_t*>;

// Tells whether a does not come after b. Equal texts give true as well, so this is neither an
// equality test nor a strict "less than": ("a", "b") and ("a", "a") give true, ("b", "a") gives
// false.
bool StringCompare(const WString& a, const WString& b)
{
    return a.compare(b) <= 0; // UTF-16 units as unsigned values, a prefix first
}

// The three work on whole signed ints: for 6 and 3, or gives 7, and gives 2, xor gives 5.
int BitwiseOr(int a, int b) { return a | b; }
int BitwiseAnd(int a, int b) { return a & b; }
int BitwiseXor(int a, int b) { return a ^ b; }

bool WriteClipboard(const WString& text) { return kx::misc::WriteWindowsClipboardAsText(text); }
// The text comes back through out, and the bool is the clipboard call's own result.
bool ReadClipboard(WString& out) { return kx::misc::ReadWindowsClipboardAsText(out); }

WString AppendPath(const WString& path, const WString& more) { return kx::misc::AppendPath(path, more); }

// The path object is tested before its real path is used; && stops at a refused path, so the file
// system is not asked about it.
bool CheckExistPath(Path path) { return path && kx::misc::CheckExistPath(path.real); }

// A signed 32-bit value: checksums with the top bit set reach scripts as negative numbers.
int CalcFileCRC(PathText path) { return path ? static_cast<int32_t>(kx::misc::CalcFileCRC(path.real)) : -1; }

// Nothing is returned, so a script cannot tell a refused path from an accepted one.
void SetNamedFullAccess(Path path, bool inherit)
{
    if (path)
        kx::misc::SetNamedFullAccess(path.real, inherit);
}

// Both paths must be accepted before any work starts: one refused path gives false, and neither
// file is touched.
bool Compress(Path source, Path target) { return source && target && kx::misc::Compress(source.real, target.real); }

bool Uncompress(Path source, Path target) { return source && target && kx::misc::Uncompress(source.real, target.real); }

// A refused path leaves the current directory unchanged, again without a sign to the script.
void SetCurrentDirectory(PathText path)
{
    if (path)
        kx::misc::SetCurrentDirectoryW(path.real);
}

WString GetCurrentDirectory()
{
    // The engine call fills a string passed by reference; if it writes nothing, the script gets an
    // empty text.
    WString out;
    kx::misc::GetCurrentDirectoryW(out);
    return out;
}

// Scripts pass the text first and the caption second, while ShowA takes the caption first, hence
// the swap. The last number is accepted but has no effect.
void MessageBoxA(const char* text, const char* caption, unsigned) { kx::diag::ShowA(caption, text); }

void MessageBoxW(const WString& text, unsigned) { kx::diag::ShowW(text); }

} // namespace

void DeclareTextAndFileFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("StringCompare", &StringCompare))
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

void DeclareMessageBoxFunctions(NamespaceDeclaration& scope)
{
    // The two forms have separate script names, so they are not overloads of each other:
    // MessageBox takes a text, a caption and a number, MessageBoxW a text and a number.
    scope.AddFunction(DeclareFunction("MessageBox", &MessageBoxA))
        .AddFunction(DeclareFunction("MessageBoxW", &MessageBoxW));
}

} // namespace kx::bindings
