// CIDEView: find and replace, folding, breakpoints and marked jumps.
#include "ide/shell/ide_view.h"

namespace qx {

// Builds the Scintilla search flags from the options; with neither option set the result is 0, a
// plain case-insensitive search.
long CIDEView::SearchFlags(const FindOptions& o) const {
    return (o.matchCase ? S::SCFIND_MATCHCASE : 0) | (o.wholeWord ? S::SCFIND_WHOLEWORD : 0);
}

// Searches [from, to) (backwards when from > to); the start of the match or -1. The target
// holds the match.
long CIDEView::SearchRange(const std::string& text, long from, long to, long flags) {
    wnd_->Send(S::SCI_SETSEARCHFLAGS, flags);
    wnd_->Send(S::SCI_SETTARGETRANGE, from, to);
    // The length is passed explicitly, so Scintilla matches exactly the std::string's bytes.
    return wnd_->Send(S::SCI_SEARCHINTARGET, text.size(), reinterpret_cast<long>(text.c_str()));
}

// Returns false for empty text or when nothing matches anywhere; otherwise it selects the match
// and scrolls it into view.
bool CIDEView::FindNext(const std::string& text, const FindOptions& o) {
    if (text.empty()) return false;
    long length = wnd_->Send(S::SCI_GETLENGTH);
    long selStart = wnd_->Send(S::SCI_GETSELECTIONSTART), selEnd = wnd_->Send(S::SCI_GETSELECTIONEND);
    long flags = SearchFlags(o);
    // Forward, the search starts at the selection's end; backward, at its start. Example: length
    // 100 and selection [10,15). Forward first tries [15,100) and then wraps to [0,15). Backward
    // tries 10 down to 0, then 100 down to 10.
    long found = o.forward ? SearchRange(text, selEnd, length, flags) : SearchRange(text, selStart, 0, flags);
    if (found < 0)  // wrap around once
        found = o.forward ? SearchRange(text, 0, selEnd, flags) : SearchRange(text, length, selStart, flags);
    if (found < 0) return false;
    long end = wnd_->Send(S::SCI_GETTARGETEND);
    // Half the visible lines serves as a strict, even slop, so SCROLLCARET brings the match near
    // the middle of the view. For example, 40 lines on screen gives 20.
    long half = wnd_->Send(S::SCI_LINESONSCREEN) / 2;
    wnd_->Send(S::SCI_SETYCARETPOLICY, S::CARET_SLOP | S::CARET_STRICT | S::CARET_EVEN, half);
    wnd_->Send(S::SCI_SETSEL, found, end);
    wnd_->Send(S::SCI_SCROLLCARET);
    // Later caret moves go back to an even policy with no slop, so ordinary cursor movement is not
    // centred.
    wnd_->Send(S::SCI_SETYCARETPOLICY, S::CARET_EVEN, 0);
    return true;
}

// Replaces only when the selection is exactly one match: the in-selection search must start at
// selStart and end at selEnd. With an empty or non-matching selection it only moves to the next
// match.
bool CIDEView::Replace(const std::string& text, const std::string& with, const FindOptions& o) {
    long selStart = wnd_->Send(S::SCI_GETSELECTIONSTART), selEnd = wnd_->Send(S::SCI_GETSELECTIONEND);
    if (selEnd > selStart && SearchRange(text, selStart, selEnd, SearchFlags(o)) == selStart &&
        wnd_->Send(S::SCI_GETTARGETEND) == selEnd) {
        wnd_->Send(S::SCI_REPLACETARGET, with.size(), reinterpret_cast<long>(with.c_str()));
        // Selecting the inserted text makes a forward FindNext start after it, so a replacement
        // that contains the search text is not found again at once.
        wnd_->Send(S::SCI_SETSEL, selStart, selStart + static_cast<long>(with.size()));
    }
    return FindNext(text, o);
}

int CIDEView::ReplaceAll(const std::string& text, const std::string& with, const FindOptions& o) {
    if (text.empty()) return 0;
    int count = 0;
    long from = 0, previous = -1;
    // Grouping every replacement in one undo action lets a single undo revert the whole pass.
    wnd_->Send(S::SCI_BEGINUNDOACTION);
    for (;;) {
        // The end bound is read again on each pass because each replacement changes the document's
        // length.
        long found = SearchRange(text, from, wnd_->Send(S::SCI_GETLENGTH), SearchFlags(o));
        if (found < 0 || found < previous) break;
        wnd_->Send(S::SCI_REPLACETARGET, with.size(), reinterpret_cast<long>(with.c_str()));
        previous = found;
        // After REPLACETARGET the target spans the inserted text, so the next search starts past
        // it and never rescans it. Example: "ab" at 5 replaced by "xyz" gives from = 8.
        from = wnd_->Send(S::SCI_GETTARGETEND);
        ++count;
    }
    wnd_->Send(S::SCI_ENDUNDOACTION);
    return count;
}

void CIDEView::FoldAll(bool contract) {
    // Styles the whole document first, so fold levels exist for lines that have not been coloured
    // yet.
    wnd_->Send(S::SCI_COLOURISE, 0, -1);
    wnd_->Send(S::SCI_FOLDALL, contract ? S::SC_FOLDACTION_CONTRACT : S::SC_FOLDACTION_EXPAND);
}

void CIDEView::FoldCurrentLevel(bool contract) {
    wnd_->Send(S::SCI_COLOURISE, 0, -1);
    // Takes the level number of the caret's line with the flag bits masked off. Every header line
    // with that same number is then contracted or expanded.
    int level = static_cast<int>(wnd_->Send(S::SCI_GETFOLDLEVEL, wnd_->CurrentLine()) & S::SC_FOLDLEVELNUMBERMASK);
    for (int line = 0; line < wnd_->LineCount(); ++line) {
        long l = wnd_->Send(S::SCI_GETFOLDLEVEL, line);
        if ((l & S::SC_FOLDLEVELHEADERFLAG) && (l & S::SC_FOLDLEVELNUMBERMASK) == level)
            wnd_->Send(S::SCI_FOLDLINE, line, contract ? S::SC_FOLDACTION_CONTRACT : S::SC_FOLDACTION_EXPAND);
    }
}

// Markers already set are not cleared; each in-range pair only adds a breakpoint or
// disabled-breakpoint marker.
void CIDEView::SetBreakpoints(const std::vector<std::pair<int, bool>>& lines) {
    for (auto [line, enabled] : lines) {
        if (line < 0 || line >= wnd_->LineCount()) continue;  // beyond the text: dropped
        wnd_->SetMarker(line, enabled ? kMarkerBreakpoint : kMarkerDisabledBreakpoint);
    }
}

std::vector<std::pair<int, bool>> CIDEView::Breakpoints() const {
    std::vector<std::pair<int, bool>> out;
    // Marker numbers are bit positions in the mask that MARKERNEXT takes.
    constexpr long mask = (1 << kMarkerBreakpoint) | (1 << kMarkerDisabledBreakpoint);
    // MARKERNEXT returns the first line at or after the start that carries any masked marker, or
    // -1. Restarting at line+1 visits each marked line once, in order.
    for (long line = wnd_->Send(S::SCI_MARKERNEXT, 0, mask); line >= 0; line = wnd_->Send(S::SCI_MARKERNEXT, line + 1, mask))
        out.emplace_back(static_cast<int>(line), (wnd_->MarkerBits(static_cast<int>(line)) & 1u) != 0);
    return out;
}

void CIDEView::ClearPositionMarker() { wnd_->Send(S::SCI_MARKERDELETEALL, kMarkerPosition); }

bool CIDEView::HasPositionMarker() const {
    // True when any line carries the position marker.
    return wnd_->Send(S::SCI_MARKERNEXT, 0, 1u << kMarkerPosition) >= 0;
}

void CIDEView::GotoLineMarked(int line, unsigned mask) {
    if (line < 0 || line >= wnd_->LineCount()) return;
    // The position marker is removed from every line before it is set, so at most one line carries
    // it.
    if (mask & (1u << kMarkerPosition)) wnd_->Send(S::SCI_MARKERDELETEALL, kMarkerPosition);
    // Only marker numbers 0 to 3 in the mask are applied; out-of-range lines were already ignored
    // above.
    for (int m = 0; m < 4; ++m)
        if (mask & (1u << m)) wnd_->SetMarker(line, m);
    wnd_->GotoLine(line);
    wnd_->widget()->setFocus();
}

}  // namespace qx
