/*
 * Wraps the editing component that the editor module creates. Create loads the module, builds the
 * component widget, relays its notifications and only then styles it through SetupComponent.
 * CScintillaWnd is a QObject child of that widget, so deleting the widget deletes it too. Every
 * setting reaches the component as a message through Send or SendString; ApplyLexer restyles per
 * file kind, showing a fold margin for C/C++ and hiding it otherwise. The text readers all go
 * through TextRange, which clamps positions to the document length.
 */
#include "ide/shell/scintilla_wnd.h"

#include <QAbstractScrollArea>
#include <algorithm>

#include "common/text/text.h"

namespace qx {
namespace {

using S = QsciScintillaBase;

// The back colour of every style unless StyleSet is given a non-negative back.
constexpr unsigned kBackground = 0xCCE8CF;
// These are the component's predefined default, line-number and brace-highlight styles;
// SCI_STYLECLEARALL copies style 32 into all the others.
constexpr int kStyleDefault = 32;
constexpr int kStyleLineNumber = 33;
constexpr int kStyleBraceLight = 34;

struct StyleColour {
    int style;
    unsigned rgb;
    bool bold;
};

// Style number, colour and bold for the C/C++ lexer. ApplyLexer applies them after clearing all
// styles, so any style not listed keeps the default black on kBackground.
constexpr StyleColour kCppStyles[] = {
    {0, 0x000000, false},  {1, 0x008000, false},  {2, 0x008000, false},  {23, 0x008000, false},
    {24, 0x008000, false}, {3, 0x008080, false},  {15, 0x008080, false}, {17, 0x008080, false},
    {18, 0x008080, false}, {4, 0xFF8000, false},  {5, 0x0000FF, true},   {16, 0x8000FF, true},
    {6, 0x808080, false},  {7, 0x808080, false},  {9, 0x804000, false},  {10, 0x000080, true},
    {kStyleBraceLight, 0xFF0000, true},
};

// The same for the assembler lexer; these style numbers are that lexer's own and do not match the
// C/C++ ones.
constexpr StyleColour kAsmStyles[] = {
    {0, 0x000000, false},  {1, 0x008000, false},  {2, 0xFF8000, false},  {3, 0x808080, false},
    {4, 0x000080, false},  {5, 0x000000, false},  {6, 0x0000FF, false},  {7, 0x0080C0, false},
    {8, 0x8080FF, false},  {9, 0x0080FF, false},  {10, 0x000080, false}, {11, 0x008000, false},
    {12, 0x808000, false}, {14, 0x804000, false}, {kStyleBraceLight, 0x0000FF, true},
};

}  // namespace

CScintillaWnd* CScintillaWnd::Create(QWidget* parent, std::string* error) {
    std::string why;
    const EditorModule* module = LoadEditorModule(&why);
    if (!module) {
        if (error) *error = why;
        return nullptr;
    }
    QAbstractScrollArea* widget = module->create(parent);
    widget->setObjectName(QStringLiteral("Scintilla"));
    auto* wnd = new CScintillaWnd(widget, *module);
    // A non-null result names the first signal that would not connect; its text starts with the
    // one-character prefix the SIGNAL macro adds, which missing + 1 skips.
    if (const char* missing = wnd->RelayNotifications()) {
        if (error)
            *error = TextF("shell.editor_unavailable",
                           TextF("shell.editor_load_failed", kEditorModuleFile, missing + 1).c_str());
        delete widget;  // and with it `wnd`
        return nullptr;
    }
    // Styling runs only after every notification is relayed, so a half-connected widget is never
    // configured or returned.
    wnd->SetupComponent();
    return wnd;
}

CScintillaWnd::CScintillaWnd(QAbstractScrollArea* widget, const EditorModule& module)
    : QObject(widget), widget_(widget), module_(module) {}

// Connects each component signal to the same-named signal of this object, so callers connect to
// CScintillaWnd. It stops at the first failure and returns it, leaving the later signals
// unconnected, or returns nullptr when all eight connect.
const char* CScintillaWnd::RelayNotifications() {
    // By name: the component's class lives in the module, so its signals have no address here.
    static const char* const kSignals[] = {
        SIGNAL(SCN_CHARADDED(int)), SIGNAL(SCN_UPDATEUI(int)), SIGNAL(SCN_SAVEPOINTREACHED()),
        SIGNAL(SCN_SAVEPOINTLEFT()), SIGNAL(SCN_ZOOM()),       SIGNAL(SCN_MARGINCLICK(int, int, int)),
        SIGNAL(SCN_DWELLSTART(int, int, int)), SIGNAL(SCN_DWELLEND(int, int, int))};
    for (const char* signal : kSignals)
        if (!connect(widget_, signal, this, signal)) return signal;
    return nullptr;
}

// A negative back, or none, selects kBackground; fore, back and bold are sent as three messages
// for the one style.
void CScintillaWnd::StyleSet(int style, unsigned rgb, bool bold, int back) {
    Send(S::SCI_STYLESETFORE, style, Bgr(rgb));
    Send(S::SCI_STYLESETBACK, style, Bgr(back < 0 ? kBackground : static_cast<unsigned>(back)));
    Send(S::SCI_STYLESETBOLD, style, bold ? 1 : 0);
}

void CScintillaWnd::SetupComponent() {
    Send(S::SCI_SETCODEPAGE, S::SC_CP_UTF8);
    // The default style is set before SCI_STYLECLEARALL so that clearing spreads its font, size
    // and colours to all styles; in the other order the styles would keep the component's own
    // defaults.
    StyleSet(kStyleDefault, 0x000000);
    SendString(S::SCI_STYLESETFONT, kStyleDefault, "Courier New");
    Send(S::SCI_STYLESETSIZE, kStyleDefault, 10);
    Send(S::SCI_STYLECLEARALL);
    Send(S::SCI_SETINDENT, 4);
    Send(S::SCI_SETTABWIDTH, 4);
    // Ctrl+letter, Ctrl+Shift+letter and Ctrl+Alt+letter belong to the menus.
    for (int c = 'A'; c <= 'Z'; ++c) {
        // A key definition holds the key code in its low 16 bits and the modifier flags above
        // them, so 'A' with Ctrl is 'A' | (SCMOD_CTRL << 16); clearing it leaves the keystroke
        // unbound in the component.
        Send(S::SCI_CLEARCMDKEY, c | (S::SCMOD_CTRL << 16));
        Send(S::SCI_CLEARCMDKEY, c | ((S::SCMOD_CTRL | S::SCMOD_SHIFT) << 16));
        Send(S::SCI_CLEARCMDKEY, c | ((S::SCMOD_CTRL | S::SCMOD_ALT) << 16));
    }
    Send(S::SCI_SETCARETLINEVISIBLE, 1);
    Send(S::SCI_SETCARETLINEBACK, Bgr(0xE8E8FF));
    // The scroll width starts at 1 and, with tracking on, grows to the widest line shown, so the
    // horizontal scroll bar follows the text.
    Send(S::SCI_SETSCROLLWIDTH, 1);
    Send(S::SCI_SETSCROLLWIDTHTRACKING, 1);
    // Each of these indicators draws as a translucent rounded box under the text; kWordIndicator
    // then gets its colour.
    for (int ind : {21, 22, 23, 24, 25, 26, 27, 28, 29, 31}) {
        Send(S::SCI_INDICSETSTYLE, ind, S::INDIC_ROUNDBOX);
        Send(S::SCI_INDICSETALPHA, ind, 100);
        Send(S::SCI_INDICSETUNDER, ind, 1);
    }
    Send(S::SCI_INDICSETFORE, kWordIndicator, Bgr(0x00FF00));
    Send(S::SCI_SETMULTIPLESELECTION, 1);
    Send(S::SCI_SETADDITIONALSELECTIONTYPING, 1);
    Send(S::SCI_SETVIRTUALSPACEOPTIONS, S::SCVS_RECTANGULARSELECTION);
    Send(S::SCI_SETMARGINTYPEN, 0, S::SC_MARGIN_NUMBER);
    UpdateLineNumberMargin();
    DefineMarkers();
}

void CScintillaWnd::UpdateLineNumberMargin() {
    // Margin 0 is as wide as "9999" in the line-number style plus 20 pixels, so numbers of up to
    // four digits fit.
    long width = SendString(S::SCI_TEXTWIDTH, kStyleLineNumber, "9999");
    Send(S::SCI_SETMARGINWIDTHN, 0, width + 20);
}

void CScintillaWnd::DefineMarkers() {
    Send(S::SCI_SETMARGINTYPEN, 1, S::SC_MARGIN_SYMBOL);
    // Mask 15 sets bits 0 to 3, so only markers 0 to 3 draw in symbol margin 1; being sensitive,
    // the margin reports clicks as SCN_MARGINCLICK instead of moving the caret.
    Send(S::SCI_SETMARGINMASKN, 1, 15);
    Send(S::SCI_SETMARGINWIDTHN, 1, 20);
    Send(S::SCI_SETMARGINSENSITIVEN, 1, 1);
    struct MarkerDef {
        int marker, symbol;
        unsigned back;
    };
    constexpr MarkerDef defs[] = {{kMarkerBreakpoint, S::SC_MARK_CIRCLE, 0xFF0000},
                                  {kMarkerDisabledBreakpoint, S::SC_MARK_CIRCLE, 0xFFFFFF},
                                  {kMarkerCurrentLine, S::SC_MARK_SHORTARROW, 0xFFFF00},
                                  {kMarkerPosition, S::SC_MARK_SHORTARROW, 0x0000FF}};
    for (const auto& d : defs) {
        Send(S::SCI_MARKERDEFINE, d.marker, d.symbol);
        Send(S::SCI_MARKERSETBACK, d.marker, Bgr(d.back));
    }
}

void CScintillaWnd::SetupFolding() {
    // These lexer properties turn folding on, also for comments and preprocessor blocks; with
    // fold.compact off, trailing blank lines stay out of a fold.
    SetProperty("fold", "1");
    SetProperty("fold.compact", "0");
    SetProperty("fold.comment", "1");
    SetProperty("fold.preprocessor", "1");
    Send(S::SCI_SETMARGINTYPEN, 2, S::SC_MARGIN_SYMBOL);
    Send(S::SCI_SETMARGINMASKN, 2, S::SC_MASK_FOLDERS);
    Send(S::SCI_SETMARGINWIDTHN, 2, 20);
    Send(S::SCI_SETMARGINSENSITIVEN, 2, 1);
    const std::pair<int, int> symbols[] = {
        {S::SC_MARKNUM_FOLDEROPEN, S::SC_MARK_BOXMINUS},  {S::SC_MARKNUM_FOLDER, S::SC_MARK_BOXPLUS},
        {S::SC_MARKNUM_FOLDERSUB, S::SC_MARK_VLINE},      {S::SC_MARKNUM_FOLDERTAIL, S::SC_MARK_LCORNER},
        {S::SC_MARKNUM_FOLDEREND, S::SC_MARK_BOXPLUSCONNECTED}, {S::SC_MARKNUM_FOLDEROPENMID, S::SC_MARK_BOXMINUSCONNECTED},
        {S::SC_MARKNUM_FOLDERMIDTAIL, S::SC_MARK_TCORNER}};
    // The seven fold markers get white fore and grey back, and a red back when their fold block is
    // selected, which SCI_MARKERENABLEHIGHLIGHT below turns on.
    for (auto [marker, symbol] : symbols) {
        Send(S::SCI_MARKERDEFINE, marker, symbol);
        Send(S::SCI_MARKERSETFORE, marker, Bgr(0xFFFFFF));
        Send(S::SCI_MARKERSETBACK, marker, Bgr(0x808080));
        Send(S::SCI_MARKERSETBACKSELECTED, marker, Bgr(0xFF0000));
    }
    Send(S::SCI_SETFOLDMARGINCOLOUR, 1, Bgr(0xFFFFFF));
    Send(S::SCI_SETFOLDMARGINHICOLOUR, 1, Bgr(0xE9E9E9));
    // Draws a line under each contracted fold header.
    Send(S::SCI_SETFOLDFLAGS, S::SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    Send(S::SCI_MARKERENABLEHIGHLIGHT, 1);
    Send(S::SCI_SETINDENTATIONGUIDES, S::SC_IV_LOOKBOTH);
}

void CScintillaWnd::ApplyLexer(const LexerChoice& lexer) {
    lexerKind_ = lexer.kind;
    // Files of other types get the plain-text lexer.
    Send(S::SCI_SETLEXER, lexer.kind == LexerKind::Other ? S::SCLEX_NULL : lexer.lexerId);
    SendString(S::SCI_SETKEYWORDS, 0, lexer.keywords0);
    SendString(S::SCI_SETKEYWORDS, 1, lexer.keywords1);
    // Clearing after the keywords resets every style to the default one, so colours left by a
    // previous lexer do not survive a switch.
    Send(S::SCI_STYLECLEARALL);
    if (lexer.kind == LexerKind::Cpp) {
        for (const auto& s : kCppStyles) StyleSet(s.style, s.rgb, s.bold);
        // Style 14 alone gets a white back instead of kBackground.
        StyleSet(14, 0x000000, false, 0xFFFFFF);
        SetupFolding();
    } else if (lexer.kind == LexerKind::Asm) {
        for (const auto& s : kAsmStyles) StyleSet(s.style, s.rgb, s.bold);
        // Width 0 hides fold margin 2, which a C/C++ file shown earlier in this window may have
        // opened.
        Send(S::SCI_SETMARGINWIDTHN, 2, 0);
    } else {
        Send(S::SCI_SETMARGINWIDTHN, 2, 0);
    }
    // Restyles from position 0 to the end (-1), so the new colours show at once.
    Send(S::SCI_COLOURISE, 0, -1);
}

std::string CScintillaWnd::Text() const {
    long len = Send(S::SCI_GETLENGTH);
    return TextRange(0, len);
}

void CScintillaWnd::SetText(const std::string& text) {
    Send(S::SCI_CLEARALL);
    // The length is passed, so the whole string is appended even where it holds zero bytes;
    // CLEARALL first empties the document.
    SendString(S::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
}

std::string CScintillaWnd::TextRange(long start, long end) const {
    // Clamping keeps the range inside the document: with 40 bytes, start -5 and end 100 become 0
    // and 40; an empty or reversed range gives an empty string without asking for a pointer.
    start = std::max(start, 0L);
    end = std::min(end, Send(S::SCI_GETLENGTH));
    if (end <= start) return {};
    // The component's own bytes, made contiguous by the message; copied at once.
    const auto* bytes = reinterpret_cast<const char*>(Send(S::SCI_GETRANGEPOINTER, start, end - start));
    // A null pointer from the component gives an empty string.
    return bytes ? std::string(bytes, static_cast<std::size_t>(end - start)) : std::string();
}

std::string CScintillaWnd::LineText(int line) const {
    // The line end position stops before the line's end-of-line characters, so they are not part
    // of the result.
    return TextRange(Send(S::SCI_POSITIONFROMLINE, line), Send(S::SCI_GETLINEENDPOSITION, line));
}

char CScintillaWnd::CharAt(long pos) const {
    // Positions outside the document give 0 instead of a message.
    if (pos < 0 || pos >= Send(S::SCI_GETLENGTH)) return 0;
    return static_cast<char>(Send(S::SCI_GETCHARAT, pos));
}

std::string CScintillaWnd::WordAt(long pos) const {
    // With onlyWordCharacters 1, a position outside a word gives start equal to end, so the result
    // is empty.
    long start = Send(S::SCI_WORDSTARTPOSITION, pos, 1);
    long end = Send(S::SCI_WORDENDPOSITION, pos, 1);
    return TextRange(start, end);
}

std::string CScintillaWnd::SelectedText() const {
    return TextRange(Send(S::SCI_GETSELECTIONSTART), Send(S::SCI_GETSELECTIONEND));
}

void CScintillaWnd::GotoLine(int line) {
    // The line is made visible first, unfolding it where needed under the visible policy, and only
    // then does the caret move to it.
    Send(S::SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    Send(S::SCI_GOTOLINE, line);
}

}  // namespace qx
