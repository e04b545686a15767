#pragma once
// The utilities area of the framework binder: std first, then the fixed-capacity strings under "kx" and
// the value classes under "kx.misc".

#include "bindings/Declarer.h"

namespace kx::misc {
template <int N>
struct Poly;
}

namespace kx::bindings {

void BindMisc(lua::CLua& lua);

// The declarers, one translation unit each; each adds its class (or its functions) to the namespace given, and
// BindMisc calls them for its namespaces.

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
void DeclareTextAndFileFunctions(NamespaceDeclaration& scope);
void DeclareMessageBoxFunctions(NamespaceDeclaration& scope);
void DeclarePolygonFunctions(NamespaceDeclaration& scope);
void DeclareVectorFunctions(NamespaceDeclaration& scope);
void DeclarePoly4Functions(NamespaceDeclaration& scope);
void DeclareMatrixFunctions(NamespaceDeclaration& scope);
void DeclareLineFunctions(NamespaceDeclaration& scope);
void DeclareAngleFunction(NamespaceDeclaration& scope);

// Scales every point about the origin, in place (Poly4 and Location "Scale").
void ScalePoly(kx::misc::Poly<4>& p, float sx, float sy);

} // namespace kx::bindings
