/*
 * Wraps the editing component in a widget and turns its notifications, keys and mouse events into
 * editor behaviour. The constructor wires each notification. Typed characters drive indentation
 * and closing. Every UI update rehighlights braces and the word at the caret and reports the
 * caret. Save-point changes set doc_.modified and emit modifiedChanged. OpenFile and SaveFile move
 * text through the source-file loader and saver and keep path, code page and file time in doc_.
 * The comment commands group their edits into one undo action.
 */
#include "ide/shell/ide_view.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/text/text.h"
#include "ide/shell/core/source_file.h"

namespace qx {
namespace {

// Zero is rejected first, so only the six bracket characters count.
bool IsBrace(char c) { return c && std::string_view("[](){}").find(c) != std::string_view::npos; }

}  // namespace

CIDEView* CIDEView::Make(QWidget* parent, std::string* error) {
    CScintillaWnd* wnd = CScintillaWnd::Create(nullptr, error);
    return wnd ? new CIDEView(parent, wnd) : nullptr;
}

// The lambda makes the component before the delegated constructor runs, and qFatal ends the
// program if it cannot be made.
CIDEView::CIDEView(QWidget* parent) : CIDEView(parent, [] {
    std::string error;
    CScintillaWnd* wnd = CScintillaWnd::Create(nullptr, &error);
    if (!wnd) qFatal("%s", error.c_str());  // the window goes through Make, which reports it
    return wnd;
}()) {}

CIDEView::CIDEView(QWidget* parent, CScintillaWnd* wnd) : QWidget(parent), wnd_(wnd) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wnd_->widget());
    setFocusProxy(wnd_->widget());
    // Both the component and its viewport are filtered: keys arrive at the widget, mouse presses
    // and moves at the viewport.
    wnd_->widget()->installEventFilter(this);
    wnd_->widget()->viewport()->installEventFilter(this);
    connect(wnd_, &CScintillaWnd::SCN_CHARADDED, this, &CIDEView::OnCharAdded);
    connect(wnd_, &CScintillaWnd::SCN_UPDATEUI, this, [this](int) { OnUpdateUi(); });
    connect(wnd_, &CScintillaWnd::SCN_SAVEPOINTREACHED, this, [this] {
        doc_.modified = false;
        emit modifiedChanged(false);
    });
    connect(wnd_, &CScintillaWnd::SCN_SAVEPOINTLEFT, this, [this] {
        doc_.modified = true;
        emit modifiedChanged(true);
    });
    connect(wnd_, &CScintillaWnd::SCN_ZOOM, this, [this] { wnd_->UpdateLineNumberMargin(); });
    // Margin 2 toggles a fold only on fold header lines; margin 1 only reports the 0-based line.
    connect(wnd_, &CScintillaWnd::SCN_MARGINCLICK, this, [this](int pos, int, int margin) {
        int line = static_cast<int>(wnd_->Send(S::SCI_LINEFROMPOSITION, pos));
        if (margin == 2 && (wnd_->Send(S::SCI_GETFOLDLEVEL, line) & S::SC_FOLDLEVELHEADERFLAG))
            wnd_->Send(S::SCI_TOGGLEFOLD, line);
        if (margin == 1) emit breakpointClicked(line);  // the debug session decides
    });
    wnd_->Send(S::SCI_SETMOUSEDWELLTIME, kHoverDwellMs);
    connect(wnd_, &CScintillaWnd::SCN_DWELLSTART, this, [this](int position, int, int) { OnDwellStart(position); });
    connect(wnd_, &CScintillaWnd::SCN_DWELLEND, this, [this](int, int, int) { HideHoverTip(); });
    // The tick fires every 500 ms for the view's whole life, passing the view itself.
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, [this] { emit fileTick(this); });
    timer_.start();
}

QString CIDEView::title() const {
    QString name = doc_.path.empty() ? QString::fromStdString(Text("shell.untitled")) : QString::fromStdString(doc_.path.filename().string());
    return doc_.modified ? name + QStringLiteral(" *") : name;
}

void CIDEView::RecordFileTime() {
    std::error_code ec;
    // The error_code overload does not throw; on failure fileTime keeps its earlier value.
    auto t = std::filesystem::last_write_time(doc_.path, ec);
    if (!ec) doc_.fileTime = t;
}

bool CIDEView::OpenFile(const std::filesystem::path& path) {
    auto text = LoadSourceFile(path);
    if (!text) {
        lastError_ = text.message();
        return false;
    }
    // Read-only is lifted so SetText can replace the text, and undo collection is off so the load
    // cannot be undone. The file's own read-only flag is applied afterwards.
    wnd_->Send(S::SCI_SETREADONLY, 0);
    wnd_->Send(S::SCI_SETUNDOCOLLECTION, 0);
    wnd_->SetText(text->utf8);
    doc_.path = path;
    doc_.codePage = text->codePage;
    wnd_->Send(S::SCI_SETREADONLY, text->readOnly ? 1 : 0);
    wnd_->Send(S::SCI_SETUNDOCOLLECTION, 1);
    // Emptying undo and setting the save point make the loaded text the unmodified starting state.
    wnd_->Send(S::SCI_EMPTYUNDOBUFFER);
    wnd_->Send(S::SCI_SETSAVEPOINT);
    wnd_->Send(S::SCI_GOTOPOS, 0);
    wnd_->ApplyLexer(LexerForPath(path.string()));
    RecordFileTime();
    doc_.modified = false;
    wnd_->widget()->setFocus();
    return true;
}

bool CIDEView::SaveFile(const std::filesystem::path& path) {
    // Line ends are converted to CRLF in the buffer itself before saving, and the EOL mode keeps
    // newly typed lines CRLF too.
    wnd_->Send(S::SCI_SETEOLMODE, S::SC_EOL_CRLF);
    wnd_->Send(S::SCI_CONVERTEOLS, S::SC_EOL_CRLF);
    Status st = SaveSourceFile(path, wnd_->Text(), doc_.codePage);
    if (!st) {
        lastError_ = st.message();
        return false;
    }
    // The path changes only after a successful save; the lexer is reapplied because the new name
    // may have another extension.
    doc_.path = path;
    wnd_->Send(S::SCI_SETSAVEPOINT);
    wnd_->ApplyLexer(LexerForPath(path.string()));
    RecordFileTime();
    return true;
}

// --- Notifications ---------------------------------------------------------------------------

void CIDEView::OnCharAdded(int ch) {
    // Characters outside 0..255 skip indentation, and automatic closing runs only with one
    // selection, so typing with several carets inserts nothing extra.
    if (ch >= 0 && ch < 256) AutoIndent(ch);
    if (wnd_->Send(S::SCI_GETSELECTIONS) == 1) ApplyAutoClose(ch);
}

IndentState CIDEView::StateOfLine(int line) const {
    // Styling is brought up to the line end first so the style read at each position is current.
    long start = wnd_->Send(S::SCI_POSITIONFROMLINE, line);
    long end = wnd_->Send(S::SCI_GETLINEENDPOSITION, line);
    wnd_->Send(S::SCI_COLOURISE, 0, end);
    std::vector<StyledPiece> pieces;
    std::string text = wnd_->TextRange(start, end);
    // Groups the line into runs of equal style: styles 3,3,5 over "ab(" give the pieces "ab" and
    // "(".
    for (long pos = start; pos < end; ++pos) {
        int style = static_cast<int>(wnd_->Send(S::SCI_GETSTYLEAT, pos));
        if (pieces.empty() || pieces.back().style != style) pieces.push_back({"", style});
        pieces.back().text += text[static_cast<std::size_t>(pos - start)];
    }
    return LineIndentState(pieces);
}

void CIDEView::SetIndentation(int line, int indent) {
    wnd_->Send(S::SCI_SETLINEINDENTATION, line, indent);
}

void CIDEView::AutoIndent(int ch) {
    int indentSize = static_cast<int>(wnd_->Send(S::SCI_GETINDENT));
    IndentLines lines{[this](int l) { return Indentation(l); }, [this](int l) { return StateOfLine(l); },
                      [this](int l) {
                          std::string t = wnd_->LineText(l);
                          return t.find_first_not_of(" \t") != std::string::npos;
                      }};
    int line = wnd_->CurrentLine();
    long pos = wnd_->CurrentPos();
    long lineStart = wnd_->Send(S::SCI_POSITIONFROMLINE, line);
    // before stops short of the character just typed, so onlyBlanks tells whether that character
    // is the first on its line.
    std::string before = wnd_->TextRange(lineStart, pos > lineStart ? pos - 1 : lineStart);
    bool onlyBlanks = before.find_first_not_of(" \t") == std::string::npos;
    // Dedents one level from the previous line's block indentation. With indent 4 and block
    // indentation 8 the line goes to 4, and never below 0. An opening brace is dedented only below
    // a line that starts with a keyword.
    if ((ch == '}' && onlyBlanks) || (ch == '{' && onlyBlanks && line > 0 && StateOfLine(line - 1) == IndentState::KeywordStart)) {
        SetIndentation(line, std::max(BlockIndentation(lines, line - 1, indentSize) - indentSize, 0));
    } else if ((ch == '\n' || ch == '\r') && pos == lineStart && line > 0) {
        SetIndentation(line, BlockIndentation(lines, line - 1, indentSize));
        wnd_->Send(S::SCI_GOTOPOS, wnd_->Send(S::SCI_GETLINEINDENTPOSITION, line));
    }
}

void CIDEView::ApplyAutoClose(int ch) {
    if (ch <= 0 || ch > 127) return;
    long pos = wnd_->CurrentPos();
    // The typed character sits at pos - 1, so pos - 2 is the one before it and pos the one after
    // the caret.
    AutoClose action = DecideAutoClose(static_cast<char>(ch), wnd_->CharAt(pos - 2), wnd_->CharAt(pos));
    if (action.kind == AutoClose::Insert) {
        char text[2] = {action.ch, 0};
        wnd_->SendString(S::SCI_INSERTTEXT, static_cast<unsigned long>(pos), text);
    } else if (action.kind == AutoClose::RemoveNext) {
        wnd_->Send(S::SCI_DELETERANGE, pos, 1);
    }
}

void CIDEView::OnUpdateUi() {
    HighlightBraces();
    HighlightWord();
    // The component counts from 0; the signal reports both values from 1.
    emit caretMoved(wnd_->CurrentLine() + 1, wnd_->CurrentColumn() + 1);
}

void CIDEView::HighlightBraces() {
    long pos = wnd_->CurrentPos();
    long brace = -1;
    // The character before the caret is checked before the one after it.
    if (IsBrace(wnd_->CharAt(pos - 1))) brace = pos - 1;
    else if (IsBrace(wnd_->CharAt(pos))) brace = pos;
    if (brace < 0) {
        // -1 for both positions clears the brace highlight.
        wnd_->Send(S::SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(-1), -1);
        wnd_->Send(S::SCI_SETHIGHLIGHTGUIDE, 0);
        return;
    }
    long match = wnd_->Send(S::SCI_BRACEMATCH, brace, 0);
    if (match < 0) {
        wnd_->Send(S::SCI_BRACEBADLIGHT, brace);
        wnd_->Send(S::SCI_SETHIGHLIGHTGUIDE, 0);
        return;
    }
    wnd_->Send(S::SCI_BRACEHIGHLIGHT, brace, match);
    long c1 = wnd_->Send(S::SCI_GETCOLUMN, brace), c2 = wnd_->Send(S::SCI_GETCOLUMN, match);
    // The guide is lit at the smaller of the two brace columns.
    wnd_->Send(S::SCI_SETHIGHLIGHTGUIDE, std::min(c1, c2));
}

void CIDEView::HighlightWord() {
    long length = wnd_->Send(S::SCI_GETLENGTH);
    // Each update clears the word indicator over the whole text first, so old marks never outlive
    // a caret move.
    wnd_->Send(S::SCI_SETINDICATORCURRENT, kWordIndicator);
    wnd_->Send(S::SCI_INDICATORCLEARRANGE, 0, length);
    long selStart = wnd_->Send(S::SCI_GETSELECTIONSTART), selEnd = wnd_->Send(S::SCI_GETSELECTIONEND);
    int line = wnd_->CurrentLine();
    long lineLength = wnd_->Send(S::SCI_LINELENGTH, line);
    // A selection longer than the caret's line, or one containing a line break, marks nothing.
    if (selEnd - selStart > lineLength) return;
    std::string word = selEnd > selStart ? wnd_->SelectedText() : wnd_->WordAt(wnd_->CurrentPos());
    if (word.empty() || word.find_first_of("\r\n") != std::string::npos) return;
    // Matches must agree in case and be whole words, so selecting "id" does not mark "idx".
    long flags = S::SCFIND_MATCHCASE | S::SCFIND_WHOLEWORD;
    for (long from = 0; from < length;) {
        long found = SearchRange(word, from, length, flags);
        if (found < 0) break;
        long end = wnd_->Send(S::SCI_GETTARGETEND);
        wnd_->Send(S::SCI_SETINDICATORCURRENT, kWordIndicator);
        wnd_->Send(S::SCI_INDICATORFILLRANGE, found, end - found);
        // Moving at least one past the match start keeps a zero-length match from looping forever.
        from = std::max(end, found + 1);
    }
}

void CIDEView::SetHoverProvider(HoverProvider provider) {
    hoverProvider_ = std::move(provider);
    // Removing the provider also hides any tip it showed.
    if (!hoverProvider_) HideHoverTip();
}

void CIDEView::OnDwellStart(int position) {
    if (!hoverProvider_) return;
    std::string word;
    if (position >= 0) {
        int line = static_cast<int>(wnd_->Send(S::SCI_LINEFROMPOSITION, position));
        long column = position - wnd_->Send(S::SCI_POSITIONFROMLINE, line);
        word = HoverWordAt(wnd_->LineText(line), static_cast<std::size_t>(column));
    }
    // Resting again on the word already shown does not ask the provider again.
    if (word == hoverWord_ && !word.empty()) return;
    std::string value = word.empty() ? std::string() : hoverProvider_(word);
    if (value.empty()) {
        HideHoverTip();
        return;
    }
    hoverWord_ = word;
    std::string title = Text("shell.hover_title");
    // The tip is the title line followed by the value, and its first title.size() characters are
    // highlighted.
    std::string tip = title + "\n" + value;
    wnd_->SendString(S::SCI_CALLTIPSHOW, static_cast<unsigned long>(position), tip.c_str());
    wnd_->Send(S::SCI_CALLTIPSETHLT, 0, static_cast<long>(title.size()));
}

void CIDEView::HideHoverTip() {
    // Clearing hoverWord_ lets the same word show again on the next dwell.
    hoverWord_.clear();
    wnd_->Send(S::SCI_CALLTIPCANCEL);
}

// --- Comment commands --------------------------------------------------------------------------

std::pair<int, int> CIDEView::SelectedLineRange() const {
    long start = wnd_->Send(S::SCI_GETSELECTIONSTART), end = wnd_->Send(S::SCI_GETSELECTIONEND);
    int first = static_cast<int>(wnd_->Send(S::SCI_LINEFROMPOSITION, start));
    int last = static_cast<int>(wnd_->Send(S::SCI_LINEFROMPOSITION, end));
    if (end > start && last > first && wnd_->Send(S::SCI_POSITIONFROMLINE, last) == end) --last;
    return {first, last};
}

void CIDEView::LineComment(CommentMode mode) {
    LexerChoice lexer = LexerForPath(doc_.path.string());
    // Files whose lexer has no comment marker are left unchanged.
    if (!*lexer.commentMarker) return;
    long anchor = wnd_->Send(S::SCI_GETANCHOR), caret = wnd_->Send(S::SCI_GETCURRENTPOS);
    auto [first, last] = SelectedLineRange();
    // Keeps anchor and caret on the same text across edits. Positions before at stay put; on
    // insertion later ones move by delta; on deletion those inside the removed span snap to at.
    // Deleting 2 at 10 turns 11 into 10 and 15 into 13.
    auto shift = [](long& p, long at, int delta) {
        if (p < at) return;
        p = delta < 0 && p < at - delta ? at : p + delta;
    };
    wnd_->Send(S::SCI_BEGINUNDOACTION);
    for (int line = first; line <= last; ++line) {
        LineEdit edit = ApplyLineComment(wnd_->LineText(line), lexer.commentMarker, mode);
        if (!edit.changed) continue;
        long at = wnd_->Send(S::SCI_POSITIONFROMLINE, line) + edit.column;
        if (edit.inserted > 0)
            wnd_->SendString(S::SCI_INSERTTEXT, static_cast<unsigned long>(at), lexer.commentMarker);
        else
            wnd_->Send(S::SCI_DELETERANGE, at, -edit.inserted);
        shift(anchor, at, edit.inserted);
        shift(caret, at, edit.inserted);
    }
    wnd_->Send(S::SCI_ENDUNDOACTION);
    wnd_->Send(S::SCI_SETSEL, anchor, caret);
}

void CIDEView::BlockComment() {
    long start = wnd_->Send(S::SCI_GETSELECTIONSTART), end = wnd_->Send(S::SCI_GETSELECTIONEND);
    // Without a selection, or outside C++ text, this falls back to line comments.
    if (start == end || wnd_->lexerKind() != LexerKind::Cpp) {
        LineComment(CommentMode::Comment);
        return;
    }
    wnd_->Send(S::SCI_BEGINUNDOACTION);
    // The end is inserted first so start still points at its original place. The selection then
    // grows by the 3 + 3 added characters, so start 10 and end 20 select 10..26.
    wnd_->SendString(S::SCI_INSERTTEXT, static_cast<unsigned long>(end), " */");
    wnd_->SendString(S::SCI_INSERTTEXT, static_cast<unsigned long>(start), "/* ");
    wnd_->Send(S::SCI_ENDUNDOACTION);
    wnd_->Send(S::SCI_SETSEL, start, end + 6);
}

void CIDEView::BlockUncomment() {
    long start = wnd_->Send(S::SCI_GETSELECTIONSTART), end = wnd_->Send(S::SCI_GETSELECTIONEND);
    if (start == end || wnd_->lexerKind() != LexerKind::Cpp) {
        LineComment(CommentMode::Uncomment);
        return;
    }
    auto text = RemoveBlockComment(wnd_->SelectedText());
    // Text that RemoveBlockComment cannot uncomment is left alone.
    if (!text) return;
    wnd_->Send(S::SCI_SETTARGETRANGE, start, end);
    wnd_->Send(S::SCI_REPLACETARGET, text->size(), reinterpret_cast<long>(text->c_str()));
    wnd_->Send(S::SCI_SETSEL, start, start + static_cast<long>(text->size()));
}

void CIDEView::GotoMatchingBrace(bool select) {
    long pos = wnd_->CurrentPos();
    // Unlike HighlightBraces, the character after the caret is checked first.
    long brace = IsBrace(wnd_->CharAt(pos)) ? pos : IsBrace(wnd_->CharAt(pos - 1)) ? pos - 1 : -1;
    if (brace < 0) return;
    long match = wnd_->Send(S::SCI_BRACEMATCH, brace, 0);
    if (match < 0) return;
    if (!select) {
        wnd_->Send(S::SCI_GOTOPOS, match);
        return;
    }
    // The selection covers both braces, hence the + 1 past the later one.
    wnd_->Send(S::SCI_SETSEL, std::min(brace, match), std::max(brace, match) + 1);
}

bool CIDEView::eventFilter(QObject* obj, QEvent* event) {
    if (obj == wnd_->widget() && event->type() == QEvent::ShortcutOverride) {
        // Function keys belong to the menus (Find Next, Build, ...), not to the component.
        auto* key = static_cast<QKeyEvent*>(event);
        // Ignoring the override and taking the event lets the shortcut reach the menus instead of
        // the component.
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
            event->ignore();
            return true;
        }
    }
    if (obj == wnd_->widget() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Ctrl+} is accepted too, since Shift turns ] into } on common layouts; with Shift the
        // span is selected instead of jumped to.
        if (ctrl && (key->key() == Qt::Key_BracketRight || key->key() == Qt::Key_BraceRight)) {
            GotoMatchingBrace(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        // Slash over a selection toggles line comments instead of replacing the selection; with no
        // selection it is typed normally.
        if (plain && key->key() == Qt::Key_Slash && wnd_->Send(S::SCI_GETSELECTIONEMPTY) == 0) {
            LineComment(CommentMode::Toggle);
            return true;
        }
    }
    // In column mode, presses and moves without Alt are sent again with Alt added, the modifier
    // the component uses for rectangular selection. The copy already carries Alt, so it passes
    // this filter unchanged.
    if (columnMode_ && obj == wnd_->widget()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->modifiers() & Qt::AltModifier)) {
            QMouseEvent alt(mouse->type(), mouse->position(), mouse->globalPosition(), mouse->button(),
                            mouse->buttons(), mouse->modifiers() | Qt::AltModifier);
            QCoreApplication::sendEvent(wnd_->widget()->viewport(), &alt);
            return true;
        }
    }
    return QWidget::eventFilter(obj, event);
}

// Only the event filter reads this flag.
void CIDEView::SetColumnMode(bool on) { columnMode_ = on; }

}  // namespace qx
