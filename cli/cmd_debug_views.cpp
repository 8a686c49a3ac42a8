// qxcli debug: the console's editors and the debug views printed as text.
#include <algorithm>
#include <cctype>
#include <iostream>

#include "cli/debug_console.h"
#include "common/platform/text_lines.h"
#include "common/text/text.h"

namespace qx::cli {
namespace {

// Addresses and cell values are hexadecimal, as the views show them ("0x" may lead).
std::optional<uint32_t> HexNumber(const std::string& text) {
    // std::stoul would skip leading spaces and accept a sign (so "-1" would wrap to a huge value);
    // those forms are refused before it runs.
    if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    try {
        std::size_t used = 0;
        // Base 16 also accepts a leading "0x". The whole text must be used, so "12G" is refused.
        // Values above 32 bits are refused where unsigned long is wider. Anything stoul throws
        // ends in nullopt below.
        unsigned long v = std::stoul(text, &used, 16);
        if (used == text.size() && v <= 0xFFFFFFFFul) return static_cast<uint32_t>(v);
    } catch (...) {
    }
    return std::nullopt;
}

// A count of cells: decimal.
std::optional<uint32_t> Count(const std::string& text) {
    // At most nine decimal digits, so the value always fits in 32 bits; "0" is accepted and gives
    // an empty dump.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(text));
}

// The names a register answers to: its own, and W for the accumulator this core calls A.
bool RegisterNamed(const std::string& name, const std::string& asked) {
    if (EqualsNoCase(name, asked)) return true;
    // W only ever matches a row whose name is A; asking for A never matches a row named W.
    return EqualsNoCase(name, "A") && EqualsNoCase(asked, "W");
}

std::optional<MemoryGrid> GridNamed(const std::string& name) {
    // Grid names are compared exactly, so "Data" is refused even though register names ignore
    // case.
    if (name == "code") return MemoryGrid::Code;
    if (name == "data") return MemoryGrid::Data;
    if (name == "eeprom") return MemoryGrid::Eeprom;
    return std::nullopt;
}

}  // namespace

// --- The console's editors ---

std::string ConsoleDebugUi::Where(const EditorLine& at) const {
    fs::path p(at.path);
    std::string rel = p.lexically_relative(project_.Folder()).generic_string();
    if (rel.empty() || rel.rfind("..", 0) == 0) rel = p.generic_string();
    return rel + ":" + std::to_string(at.line + 1);
}

void ConsoleDebugUi::Print(const EditorLine& at) {
    // The same line shown twice in a row, for example by both the current-line and listing calls,
    // prints only once.
    if (lastShown_ == at) return;
    lastShown_ = at;
    std::string text;
    if (auto bytes = ReadFileBytes(at.path)) {
        auto lines = SplitLines(*bytes);
        // An unreadable file or a line past its end prints just the location, with no tab or text.
        if (at.line >= 0 && static_cast<std::size_t>(at.line) < lines.size()) text = lines[static_cast<std::size_t>(at.line)];
    }
    std::cout << Where(at) << (text.empty() ? "" : "\t" + text) << '\n' << std::flush;
}

void ConsoleDebugUi::ShowCurrentLine(const EditorLine& at) {
    HeadlessEditors::ShowCurrentLine(at);
    Print(at);
}

void ConsoleDebugUi::ShowListingLine(const EditorLine& at) {
    HeadlessEditors::ShowListingLine(at);
    Print(at);
}

void ConsoleDebugUi::RefreshViews(uint32_t views) {
    HeadlessEditors::RefreshViews(views);
    // The flag is only noted here; AfterStop consumes it and prints the watches.
    viewsDue = true;
}

// --- Views ---

// After a stop the watches are shown again (the views' refresh the session asked for).
void DebugConsole::AfterStop() {
    // The flag is cleared before refreshing, so one stop prints the watches at most once.
    if (!ui_.viewsDue) return;
    ui_.viewsDue = false;
    // Watches print only when the first watch list has entries and the refresh returns nonzero.
    if (!project_.Watches()[0].empty() && views_.Refresh(kRefreshWatch)) PrintWatches();
}

bool DebugConsole::ViewCommand(const std::string& name, const Args& args) {
    if (name == "registers" || name == "reg") return Registers();
    if (name == "stack") return Stack();
    if (name == "memory" || name == "x") return Memory(args);
    if (name == "watch") return Watch(args);
    if (name == "set") return Set(args);
    // Returns false only for a name this method does not handle; every handled name returns its
    // handler's result.
    return false;
}

bool DebugConsole::Registers() {
    // A refresh result of 0 counts as failure here and in the other views.
    if (views_.Refresh(kRefreshRegisters) == 0) return Error("the registers cannot be read");
    for (const RegisterRow& r : views_.Registers().Rows())
        std::cout << r.address << Format("%-10s", r.name.c_str()) << ' ' << r.hex << "  " << r.bin << '\n';
    return true;
}

bool DebugConsole::Stack() {
    if (views_.Refresh(kRefreshStack) == 0) return Error("the stack cannot be read");
    for (const StackRow& r : views_.Stack().Rows()) std::cout << r.level << r.returnAddr << '\n';
    return true;
}

bool DebugConsole::Memory(const Args& args) {
    constexpr const char* kUsage = "usage: memory code|data|eeprom ADDR [N]";
    if (args.size() < 2 || args.size() > 3) return Error(kUsage);
    std::optional<MemoryGrid> named = GridNamed(args[0]);
    std::optional<uint32_t> at = HexNumber(args[1]);
    // Without N, 16 cells are shown; a bad N makes the whole command a usage error.
    std::optional<uint32_t> n = args.size() > 2 ? Count(args[2]) : std::optional<uint32_t>(16);
    if (!named || !at || !n) return Error(kUsage);
    MemoryGrid grid = *named;
    MemoryView& memory = views_.Memory();
    const MemoryGridState& state = memory.Grid(grid);
    // The hex address is mapped to a cell index of the grid; an address that maps to no cell is
    // reported before the view is changed.
    std::optional<uint32_t> cell0 = memory.CellAt(grid, *at);
    if (!cell0) return Error(Format("no %s cell at 0x%X", args[0].c_str(), static_cast<unsigned>(*at)));
    // The window and current grid are set before the refresh that fills the view, and state is
    // read only after that refresh.
    memory.SetWindow(grid, *cell0, *n);
    memory.SetCurrent(grid);
    if (views_.Refresh(kRefreshMemory) == 0) return Error("the memory cannot be read");
    // Exactly the N cells asked for, in rows of the grid's width.
    const uint32_t first = *cell0;
    // The end is clamped to the grid's size: with 1024 cells, first 1020 and N 16, only cells 1020
    // to 1023 print.
    const uint32_t end = std::min<uint32_t>(first + *n, static_cast<uint32_t>(state.cells.size()));
    // Forced to at least 1 so the modulo below never divides by zero.
    const uint32_t columns = static_cast<uint32_t>(std::max(1, state.columns));
    for (uint32_t cell = first; cell < end; ++cell) {
        // Rows are counted from the first cell asked for, not aligned to addresses: with 8 columns
        // and first 3, rows begin at cells 3, 11 and 19.
        if (cell == first || (cell - first) % columns == 0) {
            if (cell != first) std::cout << '\n';
            std::cout << Format("%04X:", static_cast<unsigned>(memory.ShownAddress(grid, cell)));
        }
        std::cout << ' ' << memory.CellText(grid, cell);
    }
    std::cout << '\n';
    return true;
}

void DebugConsole::PrintWatches() {
    for (const WatchRow& r : views_.Watch().Rows()) {
        // Two spaces of indent per depth level show nested members under their parent.
        std::cout << std::string(static_cast<std::size_t>(2 * r.depth), ' ') << r.name;
        if (!r.value.empty()) std::cout << " = " << r.value;
        if (!r.address.empty()) std::cout << "  (" << r.address << ")";
        std::cout << '\n';
    }
}

bool DebugConsole::Watch(const Args& args) {
    if (args.size() > 1) return Error("usage: watch [NAME]");
    if (args.size() == 1) {  // "watch NAME" twice lists it once
        // A name the program does not define would show nothing but its name: say so instead.
        if (!views_.Watch().Knows(args[0])) return Error("no symbol " + args[0] + " in the program");
        auto& list = project_.Watches()[0];
        auto same = [&](const _WATCH& w) { return w.expression == args[0]; };
        // The expression is added only if no entry matches it exactly; otherwise the list stays as
        // it is.
        if (std::none_of(list.begin(), list.end(), same)) list.push_back({args[0], 0});
    }
    // Without NAME this just refreshes and lists the current watches.
    if (views_.Refresh(kRefreshWatch) == 0) return Error("the watches cannot be read");
    PrintWatches();
    return true;
}

bool DebugConsole::Set(const Args& args) {
    constexpr const char* kUsage = "usage: set register NAME HEX | set memory code|data|eeprom ADDR HEX | set watch NAME VALUE";
    // rc starts as refused, so a memory address with no cell or a watch name with no top-level row
    // ends in the "cannot set" error.
    int rc = kViewRefused;
    if (args.size() == 3 && args[0] == "register") {
        const auto& rows = views_.Registers().Rows();
        bool found = false;
        // Only the first row whose name matches is written; the loop stops once found.
        for (std::size_t i = 0; i < rows.size() && !found; ++i) {
            if (!RegisterNamed(rows[i].name, args[1])) continue;
            found = true;
            rc = views_.WriteRegister(i, args[2]);
        }
        if (!found) {
            std::string names;
            // On an unknown name, every register name is listed so the user can pick one.
            for (const RegisterRow& r : rows) names += (names.empty() ? "" : " ") + r.name;
            return Error("no register " + args[1] + " (registers: " + names + ")");
        }
    } else if (args.size() == 4 && args[0] == "memory") {
        std::optional<MemoryGrid> named = GridNamed(args[1]);
        std::optional<uint32_t> at = HexNumber(args[2]);
        if (!named || !at) return Error(kUsage);
        if (std::optional<uint32_t> cell = views_.Memory().CellAt(*named, *at))
            rc = views_.WriteMemoryCell(*named, *cell, args[3]);
    } else if (args.size() == 3 && args[0] == "watch") {
        const auto& rows = views_.Watch().Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].depth == 0 && rows[i].name == args[1]) rc = views_.WriteWatch(i, args[2]);
    } else {
        return Error(kUsage);
    }
    // args[1] is the register, grid or watch name, and args.back() is the value asked for.
    if (rc != 0) return Error("cannot set " + args[1] + " to " + args.back());
    // After any successful set, the watches are reprinted if there are any, since the value may
    // show in them.
    if (!project_.Watches()[0].empty()) PrintWatches();
    return true;
}

}  // namespace qx::cli
