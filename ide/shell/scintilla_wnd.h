// CScintillaWnd: the editing component window of an editor view, driven only through the
// component's messages. It knows how to set itself up (colours, margins, markers, indicators,
// key bindings), how to apply the lexer of a file type, and offers the small queries the other
// parts of the shell use (lines, text ranges as raw UTF-8 bytes, markers, go to line).
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <string>

#include "ide/shell/core/editor_rules.h"

namespace qx {

// Marker numbers of margin 1.
enum Marker { kMarkerBreakpoint = 0, kMarkerDisabledBreakpoint = 1, kMarkerCurrentLine = 2, kMarkerPosition = 3 };
inline constexpr int kWordIndicator = 29;

class CScintillaWnd : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit CScintillaWnd(QWidget* parent = nullptr);

    long Send(unsigned int msg, unsigned long w = 0, long l = 0) const {
        return SendScintilla(msg, w, l);
    }

    void SetupComponent();
    void ApplyLexer(const LexerChoice& lexer);
    LexerKind lexerKind() const { return lexerKind_; }
    void UpdateLineNumberMargin();

    // Whole text and ranges as raw bytes (the component holds UTF-8).
    std::string Text() const;
    void SetText(const std::string& text);
    std::string TextRange(long start, long end) const;
    std::string LineText(int line) const;  // without its line end
    int LineCount() const { return static_cast<int>(Send(SCI_GETLINECOUNT)); }
    long CurrentPos() const { return Send(SCI_GETCURRENTPOS); }
    int CurrentLine() const { return static_cast<int>(Send(SCI_LINEFROMPOSITION, CurrentPos())); }
    int CurrentColumn() const { return static_cast<int>(Send(SCI_GETCOLUMN, CurrentPos())); }
    char CharAt(long pos) const;
    std::string WordAt(long pos) const;
    std::string SelectedText() const;

    unsigned MarkerBits(int line) const { return static_cast<unsigned>(Send(SCI_MARKERGET, line)); }
    void SetMarker(int line, int marker) { Send(SCI_MARKERADD, line, marker); }
    // Moves the caret to the start of the 0-based line and scrolls it into view.
    void GotoLine(int line);

private:
    void DefineMarkers();
    void SetupFolding();
    void StyleSet(int style, unsigned rgb, bool bold = false, int back = -1);

    LexerKind lexerKind_ = LexerKind::Other;
};

// #RRGGBB -> the component's BGR colour.
constexpr long Bgr(unsigned rgb) {
    return static_cast<long>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

}  // namespace qx
