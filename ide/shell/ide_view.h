// CIDEView: one editor window (a tab of the main window) with its document data (CIDEDoc):
// loading and saving, the component's notifications (automatic indentation and closing,
// brace and word highlighting, modified flag, margin clicks), the comment commands, the
// brace keys, find/replace, folding, breakpoints handed between project and document, and the
// 500 ms outside-change tick. OpenFile/SaveFile return false with `lastError()` set.
#pragma once

#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ide/shell/core/editor_rules.h"
#include "ide/shell/scintilla_wnd.h"

namespace qx {

using S = QsciScintillaBase;

// The document of an editor window.
struct CIDEDoc {
    std::filesystem::path path;
    std::filesystem::file_time_type fileTime{};  // recorded at open, save, reload, declined reload
    int codePage = 65001;
    bool modified = false;
};

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool forward = true;
};

class CIDEView : public QWidget {
    Q_OBJECT
public:
    // For callers that know the editing component is available: the program stops otherwise.
    explicit CIDEView(QWidget* parent = nullptr);
    // A new view, or null when the editing component is not available (`error` says why).
    static CIDEView* Make(QWidget* parent, std::string* error);

    CScintillaWnd* wnd() const { return wnd_; }
    CIDEDoc& doc() { return doc_; }
    const CIDEDoc& doc() const { return doc_; }
    QString title() const;
    const std::string& lastError() const { return lastError_; }

    bool OpenFile(const std::filesystem::path& path);
    bool SaveFile(const std::filesystem::path& path);
    void RecordFileTime();

    // Comment commands.
    void LineComment(CommentMode mode);
    void BlockComment();
    void BlockUncomment();
    // Ctrl+] / Ctrl+Shift+].
    void GotoMatchingBrace(bool select);

    bool FindNext(const std::string& text, const FindOptions& options);
    bool Replace(const std::string& text, const std::string& with, const FindOptions& options);
    int ReplaceAll(const std::string& text, const std::string& with, const FindOptions& options);

    void FoldAll(bool contract);
    void FoldCurrentLevel(bool contract);
    void SetColumnMode(bool on);

    // Breakpoints as (0-based line, enabled); lines beyond the text are dropped.
    void SetBreakpoints(const std::vector<std::pair<int, bool>>& lines);
    std::vector<std::pair<int, bool>> Breakpoints() const;
    void GotoLineMarked(int line, unsigned mask);
    // Removes the position marker an output line's jump left (a new build starts afresh).
    void ClearPositionMarker();
    bool HasPositionMarker() const;

    // Hover tips: while a provider is set (debugging sets one while the program is halted),
    // resting the mouse on a word shows the provider's value text for it in a tip titled
    // "Helpful Info"; an empty word or value text hides the tip.
    using HoverProvider = std::function<std::string(const std::string& word)>;
    static constexpr int kHoverDwellMs = 500;
    void SetHoverProvider(HoverProvider provider);
    const std::string& hoverWord() const { return hoverWord_; }

signals:
    void modifiedChanged(bool modified);
    void caretMoved(int line, int column);  // 1-based
    void fileTick(CIDEView* view);
    // A click in the breakpoint margin (0-based line); the view itself changes nothing.
    void breakpointClicked(int line);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    // Takes the component (made without a parent) into the view.
    CIDEView(QWidget* parent, CScintillaWnd* wnd);
    void OnCharAdded(int ch);
    void OnUpdateUi();
    void AutoIndent(int ch);
    void ApplyAutoClose(int ch);
    void HighlightBraces();
    void HighlightWord();
    void OnDwellStart(int position);
    void HideHoverTip();
    IndentState StateOfLine(int line) const;
    int Indentation(int line) const { return static_cast<int>(wnd_->Send(S::SCI_GETLINEINDENTATION, line)); }
    void SetIndentation(int line, int indent);
    std::pair<int, int> SelectedLineRange() const;
    long SearchFlags(const FindOptions& o) const;
    long SearchRange(const std::string& text, long from, long to, long flags);

    CScintillaWnd* wnd_;
    CIDEDoc doc_;
    QTimer timer_;
    std::string lastError_;
    bool columnMode_ = false;
    HoverProvider hoverProvider_;
    std::string hoverWord_;  // the word whose tip is shown
};

}  // namespace qx
