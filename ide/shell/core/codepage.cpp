/*
 * Converts the editor's UTF-8 text to a document's code page with iconv; only UTF-8 and the GBK
 * family are handled.
 */
#include "ide/shell/core/codepage.h"

#include <iconv.h>

namespace qx {

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, int codePage) {
    if (codePage == kCodePageUtf8) return std::string(utf8);
    if (!IsGbkFamily(codePage)) return std::nullopt;
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(utf8.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Any iconv failure, such as an invalid input sequence or a full buffer, gives nullopt.
    if (rc == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace qx
