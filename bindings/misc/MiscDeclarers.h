#pragma once
// The declarers of the utilities area; each returns the finished class (or adds its functions to the
// namespace given), which BindMisc files under its namespace.

namespace kx::misc {
template <int N>
struct Poly;
}

namespace kxbind::i {

class GenericClass;
class NamespaceDeclaration;

// The nine fixed-capacity string classes, StringA24 .. StringW124, in the order scripts list them.
void DeclareFixedStrings(GenericClass* (&classes)[9]);
GenericClass* DeclareFloatVector(const char* name);
GenericClass* DeclareIntVector(const char* name);
GenericClass* DeclareFloatRect(const char* name);
GenericClass* DeclareIntRect(const char* name);
GenericClass* DeclareShortRect(const char* name);
GenericClass* DeclareFloatMatrix(const char* name);
GenericClass* DeclareBoolFloatPair(const char* name);
GenericClass* DeclarePoly4(const char* name);
GenericClass* DeclareLocation(const char* name);

GenericClass* DeclareFileWatcher(const char* name);
GenericClass* DeclareStringTable(const char* name);
NamespaceDeclaration* DeclareStringTableInstance();
GenericClass* DeclareLocalString(const char* name);
GenericClass* DeclareRefCountedObj(const char* name);
GenericClass* DeclareXmlWriter(const char* name);
GenericClass* DeclareXmlElement(const char* name);

// The unnamed namespace of the globals FormatString, _T and T_.
NamespaceDeclaration* DeclareGlobalFunctions();
void DeclareTextAndFileFunctions(NamespaceDeclaration& misc);
void DeclareMessageBoxFunctions(NamespaceDeclaration& misc);
void DeclarePolygonFunctions(NamespaceDeclaration& misc);
void DeclareVectorFunctions(NamespaceDeclaration& misc);
void DeclarePoly4Functions(NamespaceDeclaration& misc);
void DeclareMatrixFunctions(NamespaceDeclaration& misc);
void DeclareLineFunctions(NamespaceDeclaration& misc);
void DeclareAngleFunction(NamespaceDeclaration& misc);

// Scales every point about the origin, in place (Poly4 and Location "Scale").
void ScalePoly(kx::misc::Poly<4>& p, float sx, float sy);

} // namespace kxbind::i
