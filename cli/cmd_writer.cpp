// qxcli writer: the standalone writer's operations without the Translator's windows.
//   writer status                      firmware version, slot count, occupied slots
//   writer slots [--chip NAME]         the slot lists (the chip's slot option), or every slot
//   writer download FILE [--slot N|auto] [--password PW] [--chip NAME]
//   writer erase N|all
//   writer read-config
//   writer font FILE
// --kind pm|ide picks the device-table entries (default pm, the writer). Exit status 0 only
// when the operation went through.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>

#include "cli/burn_load.h"
#include "cli/cli.h"
#include "common/text/text.h"
#include "translator/job/burn_editors.h"
#include "translator/writer/writer_link.h"
#include "translator/writer/writer_notice.h"

namespace qx::cli {
namespace {

using namespace qx::writer;

// This shadows qx::cli::Usage inside this namespace, so the inner call must stay qualified or it
// would call itself.
int Usage() { return qx::cli::Usage(Text("writer.cli_usage")); }

// "auto" and "all" both map to kFirstFreeSlot. Otherwise only a whole decimal number from 0 to 63
// is accepted. For example, "07" gives 7, while "64", "-1", "+3" and "3x" give nullopt.
std::optional<int> SlotNumber(const std::string& s) {
    if (s == "auto" || s == "all") return kFirstFreeSlot;
    int v = -1;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 63) return std::nullopt;
    return v;
}

// Bit s of bits stands for slot s. For example, 0b1011 gives "0 1 3", and 0 gives the "none" text.
std::string SlotSet(uint64_t bits) {
    std::string out;
    for (int s = 0; s < 64; ++s)
        if (bits >> s & 1) out += (out.empty() ? "" : " ") + std::to_string(s);
    return out.empty() ? Text("writer.cli_none") : out;
}

// NoWriter gets its line here; other failures have shown their message box already.
int Report(WriterResult r) {
    // Done gives 0, and every other result except NoWriter gives 1 without a further line.
    if (r == WriterResult::NoWriter) return Fail(Text("writer.cli_no_writer"));
    return r == WriterResult::Done ? 0 : 1;
}

// Prints the firmware version, slot count and occupied slots after refreshing the writer's
// information and querying its storage.
int Status(Context& ctx, WriterLink& link, const burn::BurnSession& session) {
    // A writer that advises an update: with the update reminder on, the published version is
    // fetched in the background and the notice shown when it is newer than the writer's.
    WriterNoticeCheck check(LoadWebServerSetting(ctx.install.string()),
                            [](const std::string& notice) { std::cout << notice << '\n'; });
    // The handler runs while RefreshWriterInfo talks to the writer. It starts the background check
    // only when the fwUpdateNotice setting is nonzero.
    link.onFirmwareNotice = [&](const std::string& notice) {
        if (session.settings.cfg.fwUpdateNotice != 0) check.Start(link.state().firmwareVersion, notice);
    };
    link.RefreshWriterInfo();
    // Waits at most kNoticeShutdownWait, so a fetched notice can print before the storage query's
    // lines.
    check.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(kNoticeShutdownWait));
    WriterResult r = link.QueryStorage();
    // Unlike Report, any failure other than NoWriter prints the tr.104 text here.
    if (r != WriterResult::Done) return r == WriterResult::NoWriter ? Fail(Text("writer.cli_no_writer")) : Fail(Text("tr.104"));
    const WriterState& st = link.state();
    std::cout << TextF("writer.cli_status", st.firmwareVersion.c_str(), st.slotCount, SlotSet(st.occupancy).c_str())
              << '\n';
    return 0;
}

int Slots(WriterLink& link, const burn::BurnSession& session, std::vector<std::string>& args) {
    if (auto chip = TakeOption(args, "--chip")) {
        const TranslatorDevice* dev = burn::FindChip(session.catalogue, *chip);
        if (!dev) return Fail(TextF("writer.cli_no_chip", chip->c_str()));
        // The list comes from the chip's slot option, and the language flag selects the texts.
        auto list = link.SlotLists(*dev, CurrentLanguage() == Language::Chinese);
        // An empty list counts as "no writer" only when the link is not connected and a status is
        // still pending. In any other case an empty list prints nothing and exits with 0.
        if (list.empty() && !link.state().connected && link.state().statusPending)
            return Fail(Text("writer.cli_no_writer"));
        for (const SlotListEntry& e : list) std::cout << e.value << '\t' << e.downloadText << '\t' << e.eraseText << '\n';
        return 0;
    }
    if (WriterResult r = link.QueryStorage(); r != WriterResult::Done) return Report(r);
    // The loop is capped at 64 because the occupancy bitmask holds only 64 slots.
    for (int s = 0; s < std::min(link.state().slotCount, 64); ++s) {
        std::string text = Text("tr.119");
        if (link.state().occupancy >> s & 1) {
            // A failed comment read shows as "(?)".
            auto comment = link.ReadSlotComment(s);
            text = "(" + comment.value_or("?") + ")";
        }
        std::cout << s << '\t' << text << '\n';
    }
    return 0;
}

int Download(Context& ctx, WriterLink& link, burn::BurnSession& session, std::vector<std::string>& args) {
    auto slotText = TakeOption(args, "--slot");
    auto password = TakeOption(args, "--password");
    auto chip = TakeOption(args, "--chip");
    if (args.size() != 1) return Usage();
    std::optional<int> slot;
    // A bad --slot value is refused before the burn file is loaded.
    if (slotText && !(slot = SlotNumber(*slotText))) return Fail(TextF("writer.cli_bad_slot", slotText->c_str()));
    auto job = LoadBurnJobFile(session, ctx.host, args[0], chip, password);
    if (!job) return Fail(job.message());
    const TranslatorDevice* dev = burn::FindChip(session.catalogue, job->chipName);
    if (!dev) return Fail(TextF("writer.cli_no_chip", job->chipName.c_str()));
    // Without --slot, the slot comes from the job's value for the chip's writer option with
    // fileDownloadSpace 1. A chip without such an option uses the first free slot.
    if (!slot) {
        auto item = std::find_if(dev->writerItems.begin(), dev->writerItems.end(),
                                 [](const WriterOptionItem& i) { return i.fileDownloadSpace == 1; });
        slot = item == dev->writerItems.end() ? kFirstFreeSlot : burn::WriterOptionValue(*job, *item);
    }
    // Block progress is shown only when stderr is a terminal.
    ctx.host.showProgress = ::isatty(STDERR_FILENO) != 0;
    WriterResult r = link.DownloadJob(*job, *dev, session.env, *slot);
    if (r != WriterResult::Done) return Report(r);
    // Prints the slot and packet count the link recorded, which for "auto" is the slot the writer
    // actually used.
    std::cout << TextF("writer.cli_downloaded", args[0].c_str(), link.state().downloadSlot, link.state().filePackets)
              << '\n';
    return 0;
}

int Erase(WriterLink& link, std::vector<std::string>& args) {
    std::optional<int> slot = args.size() == 1 ? SlotNumber(args[0]) : std::nullopt;
    // Erase rejects "auto" even though SlotNumber accepts it. "all" reaches EraseStorage as
    // kFirstFreeSlot.
    if (args.size() != 1 || args[0] == "auto") return Usage();
    if (!slot) return Fail(TextF("writer.cli_bad_slot", args[0].c_str()));
    WriterResult r = link.EraseStorage(*slot);
    // A cancelled or disconnected erase prints its own message; other failures go through Report.
    if (r == WriterResult::Cancelled) return Fail(Text("tr.164"));
    if (r == WriterResult::Disconnected) return Fail(Text("tr.104"));
    if (r != WriterResult::Done) return Report(r);
    std::cout << Text("writer.cli_erased") << '\n';
    return 0;
}

int Font(Context& ctx, WriterLink& link, std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    auto bytes = ReadFileBytes(args[0]);
    // An empty font file is refused the same way as an unreadable one.
    if (!bytes || bytes->empty()) return Fail(TextF("writer.cli_no_font", args[0].c_str()));
    ctx.host.showProgress = ::isatty(STDERR_FILENO) != 0;
    WriterResult r = link.UpgradeFontLibrary(Bytes(bytes->begin(), bytes->end()));
    if (r != WriterResult::Done) return Report(r);
    std::cout << TextF("writer.cli_font_written", args[0].c_str(), static_cast<int>(bytes->size())) << '\n';
    return 0;
}

}  // namespace

// --help and -h are answered before anything else, so they need no installation data.
int CmdWriter(Context& ctx, std::vector<std::string>& args) {
    if (TakeFlag(args, "--help") || TakeFlag(args, "-h")) {
        std::cout << "usage: qxcli " << Text("writer.cli_usage") << '\n';
        return 0;
    }
    if (args.empty()) return Usage();
    std::string sub = args[0];
    args.erase(args.begin());
    // --kind is taken after the subcommand is removed, so it may stand anywhere after it. Any
    // value other than "pm" or "ide" prints the usage text.
    auto kindText = TakeOption(args, "--kind");
    if (kindText && *kindText != "pm" && *kindText != "ide") return Usage();
    const uint8_t kind = kindText && *kindText == "ide" ? kHidKindEmulator : kHidKindWriter;
    // The burn session is opened before dispatch, so every subcommand, even an unknown one, fails
    // here when the installation's burn data cannot be opened.
    auto session = burn::OpenBurnSession(ctx.install, CurrentLanguage() == Language::Chinese);
    if (!session) return Fail(session.message());
    WriterLink link(TranslatorDeviceTable(session->settings), kind, ctx.host);
    // "status" and "read-config" accept no further arguments, so with any they fall through to the
    // usage text.
    if (sub == "status" && args.empty()) return Status(ctx, link, *session);
    if (sub == "slots") return Slots(link, *session, args);
    if (sub == "download") return Download(ctx, link, *session, args);
    if (sub == "erase") return Erase(link, args);
    if (sub == "read-config" && args.empty()) {
        WriterResult r = link.ReadChipConfiguration();
        return r == WriterResult::Disconnected ? Fail(Text("tr.104")) : Report(r);
    }
    if (sub == "font") return Font(ctx, link, args);
    return Usage();
}

}  // namespace qx::cli
