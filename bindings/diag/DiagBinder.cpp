/*
 * Builds the script tables kx.diag and kx.diag.message, which hold the log levels, two logging
 * functions and the message box calls. Script texts pass through thin wrappers that unpack them
 * and end in the one logger instance or in the diag box functions. BindDiag puts the tables
 * together and registers them inside a single declaration bracket.
 */
#include "bindings/diag/DiagBinder.h"

#include "core/diag/MessageBox.h"
#include "core/text/TextConversion.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"
#include "script/lua/Lua.h"

#include <string>

namespace kx::bindings {

namespace {

using kxbind::i::AddConstants;
using kxbind::i::DeclareFunction;
using kxbind::i::IntConstant;
using kxbind::i::Text;

constexpr IntConstant kLevels[] = {{"LogError", diag::LogError},
                                   {"LogWarning", diag::LogWarning},
                                   {"LogInfo", diag::LogInfo},
                                   {"LogTrace", diag::LogTrace}};

// One log line whose message is the text exactly as given (never a format); nil writes an empty message.
void LogA(Text<char> channel, diag::LogLevel level, Text<char> text)
{
    diag::CLogger::Instance().Write(channel, level, text.data);
}

// Wide text is converted to UTF-8 first, so both log functions end in the same Write. The
// conversion runs before the call, whatever the level.
void LogW(Text<char> channel, diag::LogLevel level, Text<char16_t> text)
{
    diag::CLogger::Instance().Write(channel, level, misc::WideToUtf8Uncapped(text.data));
}

// A function pointer carries no default arguments and must name one overload, so each argument
// count gets its own wrapper. Both are bound under one script name; with two texts the caption
// comes first.
void ShowA2(const char* caption, const char* text) { diag::ShowA(caption, text); }
void ShowA1(const char* text) { diag::ShowA(text); }
void ShowW2(Text<char16_t> caption, Text<char16_t> text) { diag::ShowW(caption.data, text.data); }
void ShowW1(Text<char16_t> text) { diag::ShowW(text.data); }

} // namespace

void BindDiag(lua::CLua& lua)
{
    lua.BeginDeclaration();
    NamespaceDeclaration* message = kxbind::CHost::CreateNamespaceDeclaration("message");
    message->AddFunction(DeclareFunction("Supress", &diag::Supress))
        .AddFunction(DeclareFunction("ShowW", &ShowW1))
        .AddFunction(DeclareFunction("ShowW", &ShowW2))
        .AddFunction(DeclareFunction("ShowA", &ShowA1))
        .AddFunction(DeclareFunction("ShowA", &ShowA2));
    NamespaceDeclaration* diagNs = kxbind::CHost::CreateNamespaceDeclaration("diag");
    AddConstants(*diagNs, kLevels);
    diagNs->AddFunction(DeclareFunction("LogA", &LogA)).AddFunction(DeclareFunction("LogW", &LogW));
    // Only kx is registered with the state, so the inner tables reach scripts through their
    // parents.
    diagNs->AddNamespace(message);
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(diagNs);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
