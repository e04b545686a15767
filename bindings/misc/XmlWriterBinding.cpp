// kx.misc.CXmlWriter: XML text collected in memory and saved inside the game's folders. "Write" with a
// length never reads past the script's text.

#include "bindings/misc/MiscBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/xml/XmlWriter.h"

#include <algorithm>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::ScriptPath;
using kxbind::i::Text;

namespace {

using kx::misc::CXmlWriter;

// Exposes an in-memory XML writer to scripts through small functions that settle the arguments
// before the writer sees them. The factories differ only in how the header flag is chosen, with
// true as the default. Text is then added by either form of Write, and SaveToFile hands the writer
// a resolved path.
CXmlWriter* WithDeclaration() { return new CXmlWriter(true); }
CXmlWriter* WithHeader(bool header) { return new CXmlWriter(header); }
// The second flag is accepted for the sake of the call's shape and has no effect.
CXmlWriter* WithHeaderAndFlag(bool header, bool) { return new CXmlWriter(header); }

void SaveToFile(const CXmlWriter& writer, ScriptPath<const std::u16string&> path)
{
    // A path that tests false ends the call with nothing saved.
    if (path)
        writer.SaveToFile(path.real);
}

void WriteBytes(CXmlWriter& writer, Text<char> text, int length)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number. For a text of
    // 5 bytes, a length of 3 writes 3 and a length of 9 writes 5; a negative length takes the size
    // of CStr().
    const size_t n = length < 0 ? text.CStr().size() : std::min(text.length, static_cast<size_t>(length));
    writer.Write(text.data, static_cast<long>(n));
}

void WriteWide(CXmlWriter& writer, const char16_t* text)
{
    // A string view built from a null pointer is undefined, so null writes nothing.
    if (text)
        writer.Write(std::u16string_view(text));
}

} // namespace

void DeclareXmlWriter(NamespaceDeclaration& scope)
{
    ClassDeclaration<CXmlWriter> cls("CXmlWriter");
    cls.Factory<&WithDeclaration>()
        .Factory<&WithHeader>(nullptr, true)
        .Factory<&WithHeaderAndFlag>()
        .Function("SaveToFile", &SaveToFile)
        .Function("Write", &WriteBytes)
        .Function("Write", &WriteWide);
    scope.AddClass(cls);
}

} // namespace kx::bindings
