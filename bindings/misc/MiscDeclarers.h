#pragma once
// The declarers of the utility value classes; each returns the finished class, which BindMisc files
// under its namespace.

namespace kxbind::i {

class GenericClass;

// The nine fixed-capacity string classes, StringA24 .. StringW124, in the order scripts list them.
void DeclareFixedStrings(GenericClass* (&classes)[9]);
GenericClass* DeclareFloatVector(const char* name);
GenericClass* DeclareIntVector(const char* name);
GenericClass* DeclareFloatRect(const char* name);
GenericClass* DeclareIntRect(const char* name);
GenericClass* DeclareShortRect(const char* name);
GenericClass* DeclareFloatMatrix(const char* name);
GenericClass* DeclareBoolFloatPair(const char* name);

} // namespace kxbind::i
