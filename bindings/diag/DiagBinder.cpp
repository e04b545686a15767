#include "bindings/diag/DiagBinder.h"

#include "core/MessageBox.h"
#include "core/misc/TextConversion.h"
#include "script/Bind.h"
#include "script/Lua.h"

#include <string>

namespace kx::diag {

void LogA(const char* channel, LogLevel level, const char* text)
{
    CLogger::Instance().Write(channel ? channel : "", level, text ? text : "");
}

void LogW(const char* channel, LogLevel level, const char16_t* text)
{
    const std::string utf8 = text ? misc::WideToUtf8Uncapped(text) : std::string();
    CLogger::Instance().Write(channel ? channel : "", level, utf8);
}

} // namespace kx::diag

namespace kx::lua {

namespace {

using namespace kxbind::i;

constexpr IntConstant kLevels[] = {{"LogError", diag::LogError},
                                   {"LogWarning", diag::LogWarning},
                                   {"LogInfo", diag::LogInfo},
                                   {"LogTrace", diag::LogTrace}};

std::u16string_view Wide(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

void ShowA2(const char* caption, const char* text) { diag::ShowA(caption, text); }
void ShowA1(const char* text) { diag::ShowA(text); }
void ShowW2(const char16_t* caption, const char16_t* text) { diag::ShowW(Wide(caption), Wide(text)); }
void ShowW1(const char16_t* text) { diag::ShowW(Wide(text)); }

} // namespace

void BindDiag(CLua& lua)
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
    diagNs->AddFunction(DeclareFunction("LogA", &diag::LogA)).AddFunction(DeclareFunction("LogW", &diag::LogW));
    diagNs->AddNamespace(message);
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(diagNs);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::lua
