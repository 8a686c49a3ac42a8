/*
 * Chooses the loader for a burn file by its extension and writes the output-pane lines every load
 * shares. LoadBurnFile drops the leading dot, then reads the whole file and hands the bytes to the
 * writer-file or the QXW loader. Every failure line starts with the clock's log time. The same
 * text goes to the build list and into the returned Error with its code.
 */
#include "translator/job/load_burn_file.h"

#include "common/text/text.h"
#include "translator/job/load_lines.h"

namespace qx::burn {

Error LoadFailureLine(const LoadContext& ctx, const std::string& text, int code) {
    std::string line = FormatLogTime(ctx.env.clock()) + text;
    ctx.host.Output(kBurnOutput, line);
    return Error{line, code};
}

Error LoadFailure(const LoadContext& ctx, const std::string& codeText, int code) {
    return LoadFailureLine(ctx, "    " + Text("tr.161") + codeText, code);
}

void LoadSucceeded(const LoadContext& ctx, const std::string& path, const BurnJob& job) {
    ctx.host.Output(kBurnOutput, Text("tr.129") + ":    " + path);
    ctx.host.Output(kBurnOutput, Text("tr.130") + ":    " + job.comment);
}

Result<BurnJob> LoadBurnFile(const fs::path& path, const BurnJob& current, const LoadContext& ctx) {
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // The writer suffix is tested first. If the suffix itself is "QXW", such files load as writer
    // files (see the dispatch below).
    const bool writer = EqualsNoCase(ext, ctx.env.suffix);
    const bool qxw = ctx.env.loadQxw && (EqualsNoCase(ext, "QXW") || EqualsNoCase(ext, "BW"));
    if (!writer && !qxw)
        return LoadFailure(ctx, TextF("tr.load.type", ext.c_str()), kErrUnknownType);
    auto bytes = ReadFileBytes(path);
    // An unknown extension is refused before the file is opened at all.
    if (!bytes) return LoadFailure(ctx, Text("tr.load.unreadable"), kErrUnreadable);
    if (writer) return LoadWriterFile(ToBytes(*bytes), path.string(), ctx);
    return LoadQxwFile(ToBytes(*bytes), path.string(), current, ctx);
}

}  // namespace qx::burn
