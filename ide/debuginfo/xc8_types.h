// XC8 type texts of the ".sdb" debug file: reducing a variable's type text to a basic type
// code, a shape and, for structures and unions, the member records. Malformed or missing
// records give kTypeUnknown or no members; nothing here fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ide/debuginfo/debug_records.h"

namespace qx::debuginfo {

struct Xc8Type {
    int typeCode = kTypeUnknown;
    int shape = kShapePlain;
    bool aggregate = false;
    std::vector<_SYMBOL_MEMBER> members;
};

// The basic type code of a type text ("uc" -> kTypeUChar), kTypeUnknown for any other text.
int BasicTypeCode(std::string_view text);

// Reduces a type text such as "VES101", "[16]uc", "*.39uc" or "Cuc" against the whole `sdb`
// text (where enumeration and structure records are looked up). Nested structures are read
// up to a fixed depth.
Xc8Type ReduceXc8Type(std::string typeText, std::string_view sdb, int depth = 0);

// The members of the structure or union record named `name` ("S87").
std::vector<_SYMBOL_MEMBER> ReadXc8Members(std::string_view sdb, const std::string& name, int depth = 0);

}  // namespace qx::debuginfo
