// qxcli devices: every HID interface the transport finds (both back ends), with its ids,
// product string and report lengths, and serial number and path where several share ids.
// qxcli hid send HEX...: one payload to the first present device of a device table (the IDE
// table of the installation's CHIP.SYS unless --table or --vid/--pid say otherwise), then
// prints the reply. For diagnosing hardware; the command bytes are the caller's business.
#include <iostream>
#include <map>

#include "cli/cli.h"
#include "common/hid/hid.h"
#include "common/hid/hid_backend.h"
#include "common/ini/ini.h"
#include "common/settings/settings.h"
#include "common/text/text.h"

namespace qx::cli {
namespace {

constexpr const char* kHidUsage =
    "hid send [--table ide|pm|translator] [--vid V --pid P] [--read N] [--timeout MS] HEX...";

std::string ResultText(uint32_t rc) {
    // A result code with a message text for its lowercase hex key prints that text; any other code
    // prints as eight hex digits.
    std::string key = Format("hid.rc.%x", rc);
    return HasText(key) ? Text(key) : Format("0x%08X", rc);
}

std::string HexBytes(const uint8_t* data, std::size_t n) {
    std::string out;
    // Bytes are joined by single spaces with no leading space: {0x0B, 0x01} gives "0B 01".
    for (std::size_t i = 0; i < n; ++i) out += Format(i ? " %02X" : "%02X", data[i]);
    return out;
}

// "0B", "0x0b", "01 02 03" or "010203" -> bytes.
Result<std::vector<uint8_t>> ParseHex(const std::vector<std::string>& tokens) {
    std::vector<uint8_t> bytes;
    for (std::string t : tokens) {
        // The prefix is stripped per token, so "0x0b 0102" gives three bytes 0B 01 02. A bare "0x"
        // becomes empty and is refused.
        if (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0) t = t.substr(2);
        // Each token needs an even number of hex digits: "ABC" is refused rather than padded.
        if (t.empty() || t.size() % 2 || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return Result<std::vector<uint8_t>>::Fail(TextF("hid.bad_hex", t.c_str()));
        for (std::size_t i = 0; i < t.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(t.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Which devices `hid send` may use.
struct Target {
    std::string name = "ide";
    HidDeviceTable table;
    int kind = -1;         // Translator's kind filter
    bool idsOnly = false;  // --vid/--pid: one device matched on its ids alone
};

Result<Target> ChooseTarget(Context& ctx, std::vector<std::string>& args) {
    Target t;
    auto vid = TakeOption(args, "--vid"), pid = TakeOption(args, "--pid");
    t.name = TakeOption(args, "--table").value_or("ide");
    // --vid/--pid skip the settings file entirely. A missing or unparsable id becomes 0: only
    // "--vid 0x1234" matches 1234:0000.
    if (vid || pid) {
        _MW_HidPOD pod;
        pod.vendorId = static_cast<uint16_t>(ParseProfileNumber(vid.value_or("0")).value_or(0));
        pod.productId = static_cast<uint16_t>(ParseProfileNumber(pid.value_or("0")).value_or(0));
        t.table = {pod};
        t.idsOnly = true;
        // The ids replace the table name in error messages, as four hex digits each.
        t.name = Format("%04X:%04X", pod.vendorId, pod.productId);
        return t;
    }
    auto settings = ReadSettings(ctx.install);
    if (!settings) return Result<Target>::Fail(TextF("hid.settings_failed", settings.message().c_str()));
    // "pm" also filters for the writer kind. "pm" and "translator" use the translator table; any
    // other name, even an unknown one, gets the IDE table.
    if (t.name == "pm") t.kind = kHidKindWriter;
    t.table = t.name == "pm" || t.name == "translator" ? TranslatorDeviceTable(*settings) : IdeDeviceTable(*settings);
    return t;
}

int Send(Context& ctx, std::vector<std::string>& args) {
    auto target = ChooseTarget(ctx, args);
    if (!target) return Fail(target.message());
    auto readCount = TakeOption(args, "--read");
    auto timeout = TakeOption(args, "--timeout");
    auto payload = ParseHex(args);
    if (!payload) return Fail(payload.message());
    // A command with no hex tokens at all is a usage error, not an empty send.
    if (payload->empty()) return Usage(kHidUsage);
    HidCurrentDevice dev;
    uint32_t rc = kHidNoDevice;
    if (target->idsOnly) {
        // With --vid/--pid, the single table entry is copied into the device's _MW_HidPOD part and
        // matched on its ids alone, skipping OpenDevice and the kind filter.
        static_cast<_MW_HidPOD&>(dev) = target->table[0];
        rc = FindDevice(dev, HidMatch::IdsOnly) ? kHidOk : kHidNoDevice;
    } else {
        rc = OpenDevice(target->table, dev, target->kind);
    }
    if (rc != kHidOk) return Fail(TextF("hid.open_failed", target->name.c_str(), rc, ResultText(rc).c_str()));
    // One timeout sets both reads and writes; an unparsable value gives 5000.
    if (timeout) dev.readTimeout = dev.writeTimeout = static_cast<uint32_t>(ParseProfileNumber(*timeout).value_or(5000));
    rc = SendReport(dev, payload->data(), payload->size());
    if (rc != kHidOk) return Fail(TextF("hid.send_failed", rc, ResultText(rc).c_str()));
    HidReportLengths lengths;
    // By default one input report less one byte is read: an input length of 65 reads 64 bytes.
    // Unreadable lengths read nothing.
    std::size_t n = dev.handle->ReportLengths(lengths) ? lengths.input - 1 : 0;
    // --read overrides the default; a negative or unparsable count becomes 0.
    if (readCount) n = static_cast<std::size_t>(std::max(0LL, ParseProfileNumber(*readCount).value_or(0)));
    // With nothing to read, the send alone succeeds with status 0.
    if (n == 0) return 0;
    // Any count is capped at kHidMaxPayload before receiving into the fixed reply buffer.
    n = std::min(n, kHidMaxPayload);
    uint8_t reply[kHidReportBufferSize] = {};
    rc = ReceiveReport(dev, reply, n);
    if (rc != kHidOk) return Fail(TextF("hid.receive_failed", rc, ResultText(rc).c_str()));
    std::cout << HexBytes(reply, n) << '\n';
    return 0;
}

}  // namespace

int CmdDevices(Context&, std::vector<std::string>&) {
    std::vector<HidListedInterface> list = ListHidInterfaces();
    if (list.empty()) {
        std::cout << Text("hid.none_found") << '\n';
        return 0;
    }
    std::map<uint32_t, int> sameIds;
    // Vendor and product id are packed into one key (vendor in the high 16 bits) to count the
    // interfaces that share each pair.
    for (const auto& i : list) ++sameIds[i.info.vendorId << 16 | i.info.productId];
    for (const auto& i : list) {
        // An interface that could not be opened, one whose report lengths could not be read, and a
        // readable one each print a different text.
        std::string lengths = !i.opened            ? Text("hid.cannot_open")
                              : i.lengthsReadable ? Format("in %zu, out %zu", i.lengths.input, i.lengths.output)
                                                  : Text("hid.caps_unreadable");
        std::cout << Format("%-6s %04X:%04X  %-28s %s", i.info.backend.c_str(), i.info.vendorId, i.info.productId,
                            ("\"" + i.info.product + "\"").c_str(), lengths.c_str());
        // Serial and path are added only where an id pair occurs more than once, to tell those
        // interfaces apart.
        if (sameIds[i.info.vendorId << 16 | i.info.productId] > 1)
            std::cout << Format("  serial \"%s\"  path %s", i.info.serial.c_str(), i.info.path.c_str());
        std::cout << '\n';
    }
    return 0;
}

int CmdHid(Context& ctx, std::vector<std::string>& args) {
    // "send" is the only subcommand. It is removed before Send so that option and hex parsing see
    // only their own tokens.
    if (args.empty() || args[0] != "send") return Usage(kHidUsage);
    args.erase(args.begin());
    return Send(ctx, args);
}

}  // namespace qx::cli
