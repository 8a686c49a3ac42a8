// CScintillaWnd: the editing component of an editor view, driven only through the component's
// messages. The component widget itself comes from the module qx_editor.so (editor_module.h);
// this side knows how to set it up (colours, margins, markers, indicators, key bindings), how to
// apply the lexer of a file type, and offers the small queries the other parts of the shell use
// (lines, text ranges as raw UTF-8 bytes, markers, go to line). The component's notifications
// are passed on as this object's signals of the same names.
#pragma once

// Only for the message numbers (SCI_*, SC_*): nothing of the component's library is called here.
#include <Qsci/qsciscintillabase.h>

#include <QAbstractScrollArea>
#include <QObject>
#include <string>

#include "ide/shell/core/editor_rules.h"
#include "ide/shell/editor_module.h"

namespace qx {

// Marker numbers of margin 1.
enum Marker { kMarkerBreakpoint = 0, kMarkerDisabledBreakpoint = 1, kMarkerCurrentLine = 2, kMarkerPosition = 3 };
inline constexpr int kWordIndicator = 29;

class CScintillaWnd : public QObject {
    Q_OBJECT
public:
    // A set-up component in `parent`, owned by its widget; null when the module is not
    // available or its widget lacks a notification (`error` says why).
    static CScintillaWnd* Create(QWidget* parent, std::string* error = nullptr);

    // The component widget (focus, events, painting, context menu).
    QAbstractScrollArea* widget() const { return widget_; }

    long Send(unsigned int msg, unsigned long w = 0, long l = 0) const { return module_.send(widget_, msg, w, l); }
    // A message whose lParam is a NUL-terminated text (or a buffer of wParam bytes).
    long SendString(unsigned int msg, unsigned long w, const char* text) const {
        return Send(msg, w, reinterpret_cast<long>(text));
    }
    void SetProperty(const char* name, const char* value) {
        Send(QsciScintillaBase::SCI_SETPROPERTY, reinterpret_cast<unsigned long>(name), reinterpret_cast<long>(value));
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
    int LineCount() const { return static_cast<int>(Send(QsciScintillaBase::SCI_GETLINECOUNT)); }
    long CurrentPos() const { return Send(QsciScintillaBase::SCI_GETCURRENTPOS); }
    int CurrentLine() const { return static_cast<int>(Send(QsciScintillaBase::SCI_LINEFROMPOSITION, CurrentPos())); }
    int CurrentColumn() const { return static_cast<int>(Send(QsciScintillaBase::SCI_GETCOLUMN, CurrentPos())); }
    char CharAt(long pos) const;
    std::string WordAt(long pos) const;
    std::string SelectedText() const;

    unsigned MarkerBits(int line) const { return static_cast<unsigned>(Send(QsciScintillaBase::SCI_MARKERGET, line)); }
    void SetMarker(int line, int marker) { Send(QsciScintillaBase::SCI_MARKERADD, line, marker); }
    // Moves the caret to the start of the 0-based line and scrolls it into view.
    void GotoLine(int line);

signals:
    // The component's notifications, passed on unchanged.
    void SCN_CHARADDED(int charadded);
    void SCN_UPDATEUI(int updated);
    void SCN_SAVEPOINTREACHED();
    void SCN_SAVEPOINTLEFT();
    void SCN_ZOOM();
    void SCN_MARGINCLICK(int position, int modifiers, int margin);
    void SCN_DWELLSTART(int position, int x, int y);
    void SCN_DWELLEND(int position, int x, int y);

private:
    CScintillaWnd(QAbstractScrollArea* widget, const EditorModule& module);
    // Connects the widget's notifications to the signals above; the first that fails, or null.
    const char* RelayNotifications();
    void DefineMarkers();
    void SetupFolding();
    void StyleSet(int style, unsigned rgb, bool bold = false, int back = -1);

    QAbstractScrollArea* widget_;
    EditorModule module_;  // a copy: the functions stay valid as long as the process runs
    LexerKind lexerKind_ = LexerKind::Other;
};

// #RRGGBB -> the component's BGR colour.
constexpr long Bgr(unsigned rgb) {
    return static_cast<long>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

}  // namespace qx
