#include "ide/shell/scintilla_wnd.h"

#include <vector>

namespace qx {
namespace {

constexpr unsigned kBackground = 0xCCE8CF;
constexpr int kStyleDefault = 32;
constexpr int kStyleLineNumber = 33;
constexpr int kStyleBraceLight = 34;

struct StyleColour {
    int style;
    unsigned rgb;
    bool bold;
};

constexpr StyleColour kCppStyles[] = {
    {0, 0x000000, false},  {1, 0x008000, false},  {2, 0x008000, false},  {23, 0x008000, false},
    {24, 0x008000, false}, {3, 0x008080, false},  {15, 0x008080, false}, {17, 0x008080, false},
    {18, 0x008080, false}, {4, 0xFF8000, false},  {5, 0x0000FF, true},   {16, 0x8000FF, true},
    {6, 0x808080, false},  {7, 0x808080, false},  {9, 0x804000, false},  {10, 0x000080, true},
    {kStyleBraceLight, 0xFF0000, true},
};

constexpr StyleColour kAsmStyles[] = {
    {0, 0x000000, false},  {1, 0x008000, false},  {2, 0xFF8000, false},  {3, 0x808080, false},
    {4, 0x000080, false},  {5, 0x000000, false},  {6, 0x0000FF, false},  {7, 0x0080C0, false},
    {8, 0x8080FF, false},  {9, 0x0080FF, false},  {10, 0x000080, false}, {11, 0x008000, false},
    {12, 0x808000, false}, {14, 0x804000, false}, {kStyleBraceLight, 0x0000FF, true},
};

}  // namespace

CScintillaWnd::CScintillaWnd(QWidget* parent) : QsciScintillaBase(parent) {
    setObjectName(QStringLiteral("Scintilla"));
    SetupComponent();
}

void CScintillaWnd::StyleSet(int style, unsigned rgb, bool bold, int back) {
    Send(SCI_STYLESETFORE, style, Bgr(rgb));
    Send(SCI_STYLESETBACK, style, Bgr(back < 0 ? kBackground : static_cast<unsigned>(back)));
    Send(SCI_STYLESETBOLD, style, bold ? 1 : 0);
}

void CScintillaWnd::SetupComponent() {
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    StyleSet(kStyleDefault, 0x000000);
    SendScintilla(SCI_STYLESETFONT, static_cast<uintptr_t>(kStyleDefault), "Courier New");
    Send(SCI_STYLESETSIZE, kStyleDefault, 10);
    Send(SCI_STYLECLEARALL);
    Send(SCI_SETINDENT, 4);
    Send(SCI_SETTABWIDTH, 4);
    // Ctrl+letter, Ctrl+Shift+letter and Ctrl+Alt+letter belong to the menus.
    for (int c = 'A'; c <= 'Z'; ++c) {
        Send(SCI_CLEARCMDKEY, c | (SCMOD_CTRL << 16));
        Send(SCI_CLEARCMDKEY, c | ((SCMOD_CTRL | SCMOD_SHIFT) << 16));
        Send(SCI_CLEARCMDKEY, c | ((SCMOD_CTRL | SCMOD_ALT) << 16));
    }
    Send(SCI_SETCARETLINEVISIBLE, 1);
    Send(SCI_SETCARETLINEBACK, Bgr(0xE8E8FF));
    Send(SCI_SETSCROLLWIDTH, 1);
    Send(SCI_SETSCROLLWIDTHTRACKING, 1);
    for (int ind : {21, 22, 23, 24, 25, 26, 27, 28, 29, 31}) {
        Send(SCI_INDICSETSTYLE, ind, INDIC_ROUNDBOX);
        Send(SCI_INDICSETALPHA, ind, 100);
        Send(SCI_INDICSETUNDER, ind, 1);
    }
    Send(SCI_INDICSETFORE, kWordIndicator, Bgr(0x00FF00));
    Send(SCI_SETMULTIPLESELECTION, 1);
    Send(SCI_SETADDITIONALSELECTIONTYPING, 1);
    Send(SCI_SETVIRTUALSPACEOPTIONS, SCVS_RECTANGULARSELECTION);
    Send(SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    UpdateLineNumberMargin();
    DefineMarkers();
}

void CScintillaWnd::UpdateLineNumberMargin() {
    long width = SendScintilla(SCI_TEXTWIDTH, static_cast<uintptr_t>(kStyleLineNumber), "9999");
    Send(SCI_SETMARGINWIDTHN, 0, width + 20);
}

void CScintillaWnd::DefineMarkers() {
    Send(SCI_SETMARGINTYPEN, 1, SC_MARGIN_SYMBOL);
    Send(SCI_SETMARGINMASKN, 1, 15);
    Send(SCI_SETMARGINWIDTHN, 1, 20);
    Send(SCI_SETMARGINSENSITIVEN, 1, 1);
    struct MarkerDef {
        int marker, symbol;
        unsigned back;
    };
    constexpr MarkerDef defs[] = {{kMarkerBreakpoint, SC_MARK_CIRCLE, 0xFF0000},
                                  {kMarkerDisabledBreakpoint, SC_MARK_CIRCLE, 0xFFFFFF},
                                  {kMarkerCurrentLine, SC_MARK_SHORTARROW, 0xFFFF00},
                                  {kMarkerPosition, SC_MARK_SHORTARROW, 0x0000FF}};
    for (const auto& d : defs) {
        Send(SCI_MARKERDEFINE, d.marker, d.symbol);
        Send(SCI_MARKERSETBACK, d.marker, Bgr(d.back));
    }
}

void CScintillaWnd::SetupFolding() {
    SendScintilla(SCI_SETPROPERTY, "fold", "1");
    SendScintilla(SCI_SETPROPERTY, "fold.compact", "0");
    SendScintilla(SCI_SETPROPERTY, "fold.comment", "1");
    SendScintilla(SCI_SETPROPERTY, "fold.preprocessor", "1");
    Send(SCI_SETMARGINTYPEN, 2, SC_MARGIN_SYMBOL);
    Send(SCI_SETMARGINMASKN, 2, SC_MASK_FOLDERS);
    Send(SCI_SETMARGINWIDTHN, 2, 20);
    Send(SCI_SETMARGINSENSITIVEN, 2, 1);
    const std::pair<int, int> symbols[] = {
        {SC_MARKNUM_FOLDEROPEN, SC_MARK_BOXMINUS},  {SC_MARKNUM_FOLDER, SC_MARK_BOXPLUS},
        {SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE},      {SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER},
        {SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUSCONNECTED}, {SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED},
        {SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER}};
    for (auto [marker, symbol] : symbols) {
        Send(SCI_MARKERDEFINE, marker, symbol);
        Send(SCI_MARKERSETFORE, marker, Bgr(0xFFFFFF));
        Send(SCI_MARKERSETBACK, marker, Bgr(0x808080));
        Send(SCI_MARKERSETBACKSELECTED, marker, Bgr(0xFF0000));
    }
    Send(SCI_SETFOLDMARGINCOLOUR, 1, Bgr(0xFFFFFF));
    Send(SCI_SETFOLDMARGINHICOLOUR, 1, Bgr(0xE9E9E9));
    Send(SCI_SETFOLDFLAGS, SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    Send(SCI_MARKERENABLEHIGHLIGHT, 1);
    Send(SCI_SETINDENTATIONGUIDES, SC_IV_LOOKBOTH);
}

void CScintillaWnd::ApplyLexer(const LexerChoice& lexer) {
    lexerKind_ = lexer.kind;
    // Files of other types get the plain-text lexer.
    Send(SCI_SETLEXER, lexer.kind == LexerKind::Other ? SCLEX_NULL : lexer.lexerId);
    SendScintilla(SCI_SETKEYWORDS, static_cast<uintptr_t>(0), lexer.keywords0);
    SendScintilla(SCI_SETKEYWORDS, static_cast<uintptr_t>(1), lexer.keywords1);
    Send(SCI_STYLECLEARALL);
    if (lexer.kind == LexerKind::Cpp) {
        for (const auto& s : kCppStyles) StyleSet(s.style, s.rgb, s.bold);
        StyleSet(14, 0x000000, false, 0xFFFFFF);
        SetupFolding();
    } else if (lexer.kind == LexerKind::Asm) {
        for (const auto& s : kAsmStyles) StyleSet(s.style, s.rgb, s.bold);
        Send(SCI_SETMARGINWIDTHN, 2, 0);
    } else {
        Send(SCI_SETMARGINWIDTHN, 2, 0);
    }
    Send(SCI_COLOURISE, 0, -1);
}

std::string CScintillaWnd::Text() const {
    long len = Send(SCI_GETLENGTH);
    return TextRange(0, len);
}

void CScintillaWnd::SetText(const std::string& text) {
    Send(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), const_cast<char*>(text.data()));
}

std::string CScintillaWnd::TextRange(long start, long end) const {
    if (end <= start) return {};
    std::vector<char> buf(static_cast<std::size_t>(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, buf.data());
    return std::string(buf.data(), static_cast<std::size_t>(end - start));
}

std::string CScintillaWnd::LineText(int line) const {
    return TextRange(Send(SCI_POSITIONFROMLINE, line), Send(SCI_GETLINEENDPOSITION, line));
}

char CScintillaWnd::CharAt(long pos) const {
    if (pos < 0 || pos >= Send(SCI_GETLENGTH)) return 0;
    return static_cast<char>(Send(SCI_GETCHARAT, pos));
}

std::string CScintillaWnd::WordAt(long pos) const {
    long start = Send(SCI_WORDSTARTPOSITION, pos, 1);
    long end = Send(SCI_WORDENDPOSITION, pos, 1);
    return TextRange(start, end);
}

std::string CScintillaWnd::SelectedText() const {
    return TextRange(Send(SCI_GETSELECTIONSTART), Send(SCI_GETSELECTIONEND));
}

void CScintillaWnd::GotoLine(int line) {
    Send(SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    Send(SCI_GOTOLINE, line);
}

}  // namespace qx
