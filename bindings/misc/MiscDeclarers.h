#pragma once
// The declarers of the utilities area; each adds its class (or its functions) to the namespace given, and BindMisc
// calls them for its namespaces.

namespace kx::misc {
template <int N>
struct Poly;
}

namespace kxbind::i {

class NamespaceDeclaration;

// The nine fixed-capacity string classes, StringA24 .. StringW124, in the order scripts list them.
void DeclareFixedStrings(NamespaceDeclaration& scope);
void DeclareFloatVector(NamespaceDeclaration& scope);
void DeclareIntVector(NamespaceDeclaration& scope);
void DeclareFloatRect(NamespaceDeclaration& scope);
void DeclareIntRect(NamespaceDeclaration& scope);
void DeclareShortRect(NamespaceDeclaration& scope);
void DeclareFloatMatrix(NamespaceDeclaration& scope);
void DeclareBoolFloatPair(NamespaceDeclaration& scope);
void DeclarePoly4(NamespaceDeclaration& scope);
void DeclareLocation(NamespaceDeclaration& scope);

void DeclareFileWatcher(NamespaceDeclaration& scope);
void DeclareStringTable(NamespaceDeclaration& scope);
void DeclareStringTableInstance(NamespaceDeclaration& scope);
void DeclareLocalString(NamespaceDeclaration& scope);
void DeclareRefCountedObj(NamespaceDeclaration& scope);
void DeclareXmlWriter(NamespaceDeclaration& scope);
void DeclareXmlElement(NamespaceDeclaration& scope);

// The globals FormatString, _T and T_, into the unnamed namespace given.
void DeclareGlobalFunctions(NamespaceDeclaration& scope);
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
