// The watch view: rows built from the symbol table and the bytes read from data memory.
#include "ide/emulator/views/watch_view.h"

#include <algorithm>
#include <optional>

#include "common/text/text.h"
#include "ide/emulator/views/view_format.h"

namespace qx {
namespace {

constexpr uint32_t kMaxSymbolBytes = 1024;  // bytes read for one watched symbol at most
constexpr uint32_t kMaxPlainBytes = 4;      // assembly / older-compiler symbols with a value
constexpr uint32_t kMaxElements = 256;      // array elements shown

// The byte size of a structure or union: the end of its last-ending member.
uint32_t AggregateSize(const std::vector<_SYMBOL_MEMBER>& members) {
    uint32_t size = 0;
    for (const auto& m : members) size = std::max(size, m.offset + std::max<uint32_t>(m.size, 1));
    return size;
}

// One item of an XC8 variable: the variable itself, a member or an array element.
struct Item {
    std::string name;
    int typeCode = kTypeUnknown;
    int shape = kShapePlain;
    bool aggregate = false;
    const std::vector<_SYMBOL_MEMBER>* members = nullptr;
    uint32_t offset = 0;  // from the variable's first byte
    uint32_t size = 0;    // bytes
    int bitWidth = 0;
    int bitPosition = 0;
};

// The bytes of one XC8 variable as read, from data address `base` on.
struct Span {
    uint32_t ramStart = 0;
    uint32_t base = 0;
    std::vector<uint8_t> bytes;

    uint64_t Raw(uint32_t offset, uint32_t n) const {
        uint64_t v = 0;
        for (uint32_t k = std::min<uint32_t>(n, 8); k-- > 0;)
            v = v << 8 | (offset + k < bytes.size() ? bytes[offset + k] : 0);
        return v;
    }
    std::vector<uint32_t> Addresses(uint32_t offset, uint32_t n) const {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < n && offset + k < bytes.size(); ++k) out.push_back(ramStart + base + offset + k);
        return out;
    }
};

class TreeBuilder {
public:
    TreeBuilder(std::vector<WatchRow>& rows, const Span& span, bool hex) : rows_(rows), span_(span), hex_(hex) {}

    void Add(const Item& item, int parent, int depth, uint32_t shownBase) {
        WatchRow row;
        row.name = item.name;
        row.address = Format("0x%04X", shownBase + item.offset);
        row.parent = parent;
        row.depth = depth;
        int index = static_cast<int>(rows_.size());
        if (item.shape == kShapeArray) {
            rows_.push_back(std::move(row));
            AddElements(item, index, depth + 1, shownBase);
        } else if (item.aggregate) {
            rows_.push_back(std::move(row));
            if (item.members)
                for (const auto& m : *item.members)
                    Add(Item{m.name, m.typeCode, m.shape, m.aggregate, &m.members, item.offset + m.offset, m.size,
                             m.bitWidth, m.bitPosition},
                        index, depth + 1, shownBase);
        } else {
            FillValue(row, item);
            rows_.push_back(std::move(row));
        }
    }

private:
    void AddElements(const Item& array, int parent, int depth, uint32_t shownBase) {
        uint32_t element = array.aggregate ? AggregateSize(*array.members) : TypeByteCount(array.typeCode);
        if (element == 0) return;
        uint32_t count = std::min(array.size / element, kMaxElements);
        for (uint32_t i = 0; i < count; ++i)
            Add(Item{Format("[%d]", static_cast<int>(i)), array.typeCode, kShapePlain, array.aggregate, array.members,
                     array.offset + i * element, element, 0, 0},
                parent, depth, shownBase);
    }

    void FillValue(WatchRow& row, const Item& item) {
        row.typeCode = item.typeCode;
        if (item.bitWidth > 0) {
            uint32_t n = static_cast<uint32_t>((item.bitPosition + item.bitWidth + 7) / 8);
            row.bytes = span_.Addresses(item.offset, n);
            row.raw = span_.Raw(item.offset, n);
            row.bitWidth = item.bitWidth;
            row.bitPosition = item.bitPosition;
            row.value = FormatBitFieldValue(views::MaskBits(row.raw >> item.bitPosition, item.bitWidth), hex_);
            return;
        }
        uint32_t n = item.shape == kShapePointer ? std::min(item.size, kMaxPlainBytes) : TypeByteCount(item.typeCode);
        if (n == 0) return;  // a type without a value (void, an unknown record)
        row.bytes = span_.Addresses(item.offset, n);
        row.raw = span_.Raw(item.offset, n);
        if (item.shape == kShapePointer) {
            row.typeCode = kTypeUnknown;  // an address: an unsigned number of its bytes
            row.value = FormatPlainValue(row.raw, n, hex_);
        } else {
            row.value = FormatTypedValue(item.typeCode, row.raw, hex_);
        }
    }

    std::vector<WatchRow>& rows_;
    const Span& span_;
    bool hex_;
};

bool IsXc8(ToolChain chain) { return chain == ToolChain::Xc8Pic18 || chain == ToolChain::Xc8Pic14; }

// The symbol of a watched name: the name itself, or for C projects the name with the
// compiler's leading "_" (the name as the source spells it).
const _SYMBOL* Lookup(const SymbolTable* symbols, ToolChain chain, const std::string& name) {
    if (!symbols || name.empty()) return nullptr;
    if (const _SYMBOL* s = symbols->Find(name)) return s;
    return chain == ToolChain::Assembly ? nullptr : symbols->Find("_" + name);
}

WatchRow NameRow(const std::string& name) {
    WatchRow row;
    row.name = name;
    return row;
}

// How an XC8 variable is read: its item, its shown (byte) address and the bytes from there.
struct Xc8Layout {
    Item item;
    uint32_t shown = 0;
    uint32_t bytes = 0;
};

Xc8Layout LayOut(const _SYMBOL& s, const std::string& name) {
    Xc8Layout out{Item{name, s.typeCode, s.shape, s.aggregate, &s.members, 0, s.size, 0, 0}, s.address, 0};
    if (s.typeCode == kTypeBit && s.shape == kShapePlain && !s.aggregate) {
        // A bit variable's address counts bits: byte address / 8, bit address mod 8.
        out.shown = s.address / 8;
        out.item.bitWidth = 1;
        out.item.bitPosition = static_cast<int>(s.address % 8);
        out.bytes = 1;
        return out;
    }
    out.bytes = std::min(std::max({s.size, TypeByteCount(s.typeCode), s.aggregate ? AggregateSize(s.members) : 0u}),
                         kMaxSymbolBytes);
    return out;
}

// What a watched name reaches: its symbol and, for an XC8 name with members ("progress.last",
// "USART_Status.val"), the member's item; a null symbol when it reaches nothing.
struct Watched {
    const _SYMBOL* symbol = nullptr;
    std::optional<Item> member;
};

Watched Resolve(const SymbolTable* symbols, ToolChain chain, const std::string& name) {
    if (const _SYMBOL* s = Lookup(symbols, chain, name)) return {s, std::nullopt};
    std::size_t dot = name.find('.');
    if (!IsXc8(chain) || dot == std::string::npos || dot == 0) return {};
    const _SYMBOL* s = Lookup(symbols, chain, name.substr(0, dot));
    if (!s) return {};
    Item item = LayOut(*s, name).item;
    for (std::size_t from = dot + 1;;) {
        std::size_t next = name.find('.', from);
        const std::string part = name.substr(from, next == std::string::npos ? std::string::npos : next - from);
        if (!item.aggregate || item.shape == kShapeArray || !item.members || part.empty()) return {};
        auto m = std::find_if(item.members->begin(), item.members->end(), [&](const auto& x) { return x.name == part; });
        if (m == item.members->end()) return {};
        item = Item{name, m->typeCode, m->shape, m->aggregate, &m->members, item.offset + m->offset, m->size,
                    m->bitWidth, m->bitPosition};
        if (next == std::string::npos) return {s, item};
        from = next + 1;
    }
}

// The data addresses of an assembly / older-compiler symbol's bytes, least significant first:
// RAM Start + address + k, or RAM Start + the address of its k-th register.
std::vector<uint32_t> PlainAddresses(const _SYMBOL& s, uint32_t ramStart) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < s.size; ++k)
        out.push_back(ramStart + (s.registers.empty() ? s.address + k
                                                      : k < s.registers.size() ? s.registers[k].address : 0));
    if (!s.registers.empty()) out.resize(std::min<std::size_t>(s.size, s.registers.size()));
    return out;
}

// Reads `n` bytes at `address`; false on a failed read.
bool ReadBytes(CEmulator& emu, uint32_t address, std::size_t n, std::vector<uint8_t>& out) {
    out.assign(n, 0);
    return n == 0 || emu.ReadMemory(address, out.data(), n) == 0;
}

}  // namespace

bool AddWatch(std::vector<_WATCH>& list, std::string_view selection) {
    selection = views::TrimBlanks(selection);
    if (selection.empty() || selection.find_first_of("\r\n") != std::string_view::npos) return false;
    list.push_back({std::string(selection), 0});
    return true;
}

void WatchView::SetSymbols(const SymbolTable* symbols, ToolChain chain) {
    symbols_ = symbols;
    chain_ = chain;
}

bool WatchView::Knows(const std::string& name) const { return Resolve(symbols_, chain_, name).symbol != nullptr; }

std::vector<MemoryRange> WatchView::ReadRanges(const std::vector<_WATCH>& list) const {
    std::vector<MemoryRange> ranges;
    const uint32_t ramStart = static_cast<uint32_t>(device_.ram.start);
    for (const _WATCH& watch : list) {
        const _SYMBOL* s = Resolve(symbols_, chain_, watch.expression).symbol;
        if (!s || (!IsXc8(chain_) && s->size > kMaxPlainBytes)) continue;
        if (IsXc8(chain_)) {
            Xc8Layout layout = LayOut(*s, watch.expression);
            ranges.push_back({ramStart + layout.shown, layout.bytes});
        } else {
            for (uint32_t a : PlainAddresses(*s, ramStart)) ranges.push_back({a, 1});
        }
    }
    return ranges;
}

int WatchView::Refresh(const std::vector<_WATCH>& list) {
    std::vector<WatchRow> rows;
    bool mine = false;
    int rc = 0;
    uint32_t ramStart = static_cast<uint32_t>(device_.ram.start);
    for (const _WATCH& watch : list) {
        const _SYMBOL* s = Resolve(symbols_, chain_, watch.expression).symbol;
        if (!s || (!IsXc8(chain_) && s->size > kMaxPlainBytes)) {
            rows.push_back(NameRow(watch.expression));
            continue;
        }
        if (!emu_.IsOpen()) {
            if (emu_.Open() != 0) return kEmuFailed;
            mine = true;
        }
        rc = IsXc8(chain_) ? AddXc8(rows, *s, watch.expression, ramStart) : AddPlain(rows, *s, watch.expression, ramStart);
        if (rc != 0) break;
    }
    if (mine) emu_.Close();
    if (rc != 0) return kEmuFailed;
    rows_[current_] = std::move(rows);
    return 0;
}

int WatchView::AddXc8(std::vector<WatchRow>& rows, const _SYMBOL& s, const std::string& name, uint32_t ramStart) {
    Span span;
    span.ramStart = ramStart;
    Xc8Layout layout = LayOut(s, name);
    span.base = layout.shown;
    if (!ReadBytes(emu_, ramStart + span.base, layout.bytes, span.bytes)) return kEmuFailed;
    // A name with members shows that member alone, read with the whole variable.
    const std::optional<Item> member = Resolve(symbols_, chain_, name).member;
    TreeBuilder(rows, span, hex_).Add(member ? *member : layout.item, -1, 0, layout.shown);
    return 0;
}

// Byte k from RAM Start + address + k, or from the k-th register of a local held in registers.
int WatchView::AddPlain(std::vector<WatchRow>& rows, const _SYMBOL& s, const std::string& name, uint32_t ramStart) {
    WatchRow row = NameRow(name);
    row.address = Format("0x%04X", s.address);
    row.bytes = PlainAddresses(s, ramStart);
    for (std::size_t k = row.bytes.size(); k-- > 0;) {
        uint8_t b = 0;
        if (emu_.ReadMemoryBlock(row.bytes[k], &b, 1) != 0) return kEmuFailed;
        row.raw = row.raw << 8 | b;
    }
    row.value = FormatPlainValue(row.raw, static_cast<uint32_t>(row.bytes.size()), hex_);
    rows.push_back(std::move(row));
    return 0;
}

int WatchView::WriteValue(std::size_t index, std::string_view text) {
    const std::vector<WatchRow>& rows = rows_[current_];
    if (index >= rows.size() || rows[index].bytes.empty()) return kViewRefused;
    const WatchRow& row = rows[index];
    int bits = row.bitWidth > 0 ? row.bitWidth : static_cast<int>(8 * row.bytes.size());
    uint64_t value = 0;
    if (!ParseWatchValue(text, hex_, row.typeCode, bits, value)) return kViewRefused;
    uint64_t raw = value;
    if (row.bitWidth > 0) {
        // The other bits of the bytes keep what was read.
        uint64_t mask = views::MaskBits(~uint64_t{0}, row.bitWidth) << row.bitPosition;
        raw = (row.raw & ~mask) | (value << row.bitPosition & mask);
    }
    for (std::size_t k = 0; k < row.bytes.size(); ++k) {
        int rc = emu_.WriteRegisterValue(row.bytes[k], static_cast<uint32_t>(raw >> (8 * k)) & 0xFF, 1);
        if (rc != 0) return rc;
    }
    return 0;
}

}  // namespace qx
