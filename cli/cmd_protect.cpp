// qxcli protect: maintenance of the installed protected data.
//   protect encode IN OUT   encipher a plain INI text into hexadecimal text
//   protect decode IN OUT   decipher such a text
//   protect seal ZIP OUT    seal a ZIP archive
//   protect unseal IN OUT   check and remove the seal (IN stays as it is)
//   protect pack DIR OUT    zip DIR's contents (names relative to DIR) and seal the result
// --key K uses another 8-character key than the one in force. Every OUT is written atomically.
#include "cli/cli.h"
#include "common/protect/protect.h"
#include "common/text/text.h"

namespace qx::cli {
namespace {

constexpr const char* kUsage = "protect encode|decode|seal|unseal|pack IN OUT [--key K]";

Status Encode(const fs::path& in, const fs::path& out, const std::string& key) {
    auto text = ReadFileBytes(in);
    if (!text) return text.status();
    if (text->size() >= kProtectedTextCapacity) return Status::Fail(TextF("protect.too_large", in.c_str()));
    return WriteFileAtomic(out, EncodeProtectedText(*text, key));
}

Status Decode(const fs::path& in, const fs::path& out, const std::string& key) {
    auto ini = OpenProtectedIni(in, ProtectedKind::SettingsFile, key);
    if (!ini) return ini.status();
    return WriteFileAtomic(out, ini->plainText);
}

Status Unseal(const fs::path& in, const fs::path& out, const std::string& key) {
    auto sealed = ReadFileBytes(in);
    if (!sealed) return sealed.status();
    auto zip = UnsealBytes(*sealed, key);
    if (!zip) return Status::Fail(in.string() + ": " + zip.message());
    return WriteFileAtomic(out, *zip);
}

}  // namespace

int CmdProtect(Context&, std::vector<std::string>& args) {
    std::string key = TakeOption(args, "--key").value_or(ProtectionKey());
    if (args.size() != 3) return Usage(kUsage);
    if (Status s = CheckProtectionKey(key); !s) return Fail(s.message());
    const std::string& verb = args[0];
    fs::path in = args[1], out = args[2];
    Status status;
    if (verb == "encode")
        status = Encode(in, out, key);
    else if (verb == "decode")
        status = Decode(in, out, key);
    else if (verb == "seal")
        status = SealArchive(in, out, key);
    else if (verb == "unseal")
        status = Unseal(in, out, key);
    else if (verb == "pack")
        status = PackSealedArchive(in, out, key);
    else
        return Usage(kUsage);
    return status ? 0 : Fail(status.message());
}

}  // namespace qx::cli
