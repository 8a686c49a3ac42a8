// The editor window on the offscreen platform: loading and saving, comment commands, typing
// with automatic indentation and closing, brace keys, find and replace, breakpoints.
#include <QTest>
#include <fstream>

#include "common/platform/files.h"
#include "ide/shell/ide_view.h"
#include "tests/common/temp_dir.h"

using namespace qx;

// Each test builds its own CIDEView from a file written into dir_, so tests share only the
// temporary folder and never an editor.
class EditorTest : public QObject {
    Q_OBJECT

    test::TempDir dir_;

    // Writes the bytes in binary mode so "\n" stays "\n", then opens them in a new view. Returns
    // nullptr when OpenFile fails; a view that opened is shown at 600x400 before any test types
    // into it.
    std::unique_ptr<CIDEView> Open(const std::string& name, const std::string& bytes) {
        fs::path file = dir_.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        auto view = std::make_unique<CIDEView>();
        if (!view->OpenFile(file)) return nullptr;
        view->resize(600, 400);
        view->show();
        return view;
    }
    static std::string Text(CIDEView& v) { return v.wnd()->Text(); }
    static void Select(CIDEView& v, long a, long b) { v.wnd()->Send(S::SCI_SETSEL, a, b); }
    static void Type(CIDEView& v, const char* text) { QTest::keyClicks(v.wnd()->widget(), QString::fromUtf8(text)); }
    static void Enter(CIDEView& v) { QTest::keyClick(v.wnd()->widget(), Qt::Key_Return); }
    // Returns the indentation the editor reports for the line, counted in columns rather than
    // leading characters.
    static int Indent(CIDEView& v, int line) { return static_cast<int>(v.wnd()->Send(S::SCI_GETLINEINDENTATION, line)); }

private slots:
    void loadsAndSavesWithCrLf() {
        // The file on disk has bare "\n" endings; the expected saved bytes below show each one
        // written back as "\r\n".
        auto v = Open("a.asm", "nop\nmovia 1\n");
        QVERIFY(v);
        // 65001 is the code page number for UTF-8.
        QCOMPARE(v->doc().codePage, 65001);
        QVERIFY(!v->doc().modified);
        // The caret starts at position 0, so "x" lands before "nop" and the saved text begins
        // "xnop".
        Type(*v, "x");
        QVERIFY(v->doc().modified);
        QVERIFY(v->SaveFile(v->doc().path));
        QVERIFY(!v->doc().modified);
        QCOMPARE(*ReadFileBytes(v->doc().path), std::string("xnop\r\nmovia 1\r\n"));
    }

    void missingFileFailsToOpen() {
        CIDEView v;
        // Opening a path that does not exist returns false and leaves a non-empty message in
        // lastError().
        QVERIFY(!v.OpenFile(dir_.path() / "none.c"));
        QVERIFY(!v.lastError().empty());
    }

    void commentCommandsInC() {
        auto v = Open("c1.c", "int a;\n  b = 1;\n//abc\n// def\n");
        Select(*v, 0, 16);  // the first two lines, ending at the start of line 3
        v->LineComment(CommentMode::Comment);
        QCOMPARE(Text(*v), std::string("// int a;\n  // b = 1;\n//abc\n// def\n"));
        v->wnd()->Send(S::SCI_UNDO);  // one undo step
        QCOMPARE(Text(*v), std::string("int a;\n  b = 1;\n//abc\n// def\n"));
        v->wnd()->GotoLine(2);
        v->BlockUncomment();
        v->wnd()->GotoLine(3);
        v->BlockUncomment();
        QCOMPARE(Text(*v), std::string("int a;\n  b = 1;\nabc\ndef\n"));
        Select(*v, 0, 6);
        v->BlockComment();
        QCOMPARE(Text(*v).substr(0, 12), std::string("/* int a; */"));
        Select(*v, 0, 12);
        v->BlockUncomment();
        QCOMPARE(Text(*v).substr(0, 7), std::string("int a;\n"));
    }

    void slashWithSelectionTogglesAndAsmUsesSemicolons() {
        auto v = Open("s.asm", "nop\n  movia 1\n");
        // "nop\n" ends at 4, so position 10 lies inside the second line; both lines are touched
        // and both get the assembler's "; " marker.
        Select(*v, 0, 10);
        QTest::keyClick(v->wnd()->widget(), Qt::Key_Slash);
        QCOMPARE(Text(*v), std::string("; nop\n  ; movia 1\n"));
        // After commenting, positions 0 to 4 cover only "; no", so only the first line is
        // uncommented.
        Select(*v, 0, 4);
        v->BlockUncomment();
        QCOMPARE(Text(*v), std::string("nop\n  ; movia 1\n"));
    }

    void typingIndentsAndCloses() {
        auto v = Open("t.c", "");
        // The ")" inserted behind the caret is why End is pressed next, so the line break comes
        // after it.
        Type(*v, "if (a");
        QCOMPARE(Text(*v), std::string("if (a)"));  // "(" closed behind the caret
        QTest::keyClick(v->wnd()->widget(), Qt::Key_End);
        Enter(*v);
        QCOMPARE(Indent(*v, 1), 4);
        Type(*v, "{");
        QCOMPARE(Indent(*v, 1), 0);  // "{" after a keyword line aligns with it
        QCOMPARE(v->wnd()->LineText(1), std::string("{}"));
        QTest::keyClick(v->wnd()->widget(), Qt::Key_Delete);
        Enter(*v);
        QCOMPARE(Indent(*v, 2), 4);
        Type(*v, "x = 1;");
        Enter(*v);
        QCOMPARE(Indent(*v, 3), 4);
        Type(*v, "}");
        QCOMPARE(Indent(*v, 3), 0);
        Enter(*v);
        // One typed double quote produces a pair; the quote typed next moves over the closing one
        // instead of adding a third.
        Type(*v, "s = \"");
        QCOMPARE(v->wnd()->LineText(4), std::string("s = \"\""));
        Type(*v, "\"");  // typing over the closing quote
        QCOMPARE(v->wnd()->LineText(4), std::string("s = \"\""));
    }

    void braceKeys() {
        auto v = Open("b.c", "f(a, { b });");
        // In "f(a, { b });" position 1 is the "(" and 10 is its matching ")", so Ctrl+] moves the
        // caret from one to the other.
        v->wnd()->Send(S::SCI_GOTOPOS, 1);
        QTest::keyClick(v->wnd()->widget(), Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(v->wnd()->CurrentPos(), 10L);
        // Position 5 is the "{"; passing true selects through its matching "}" at 9.
        v->wnd()->Send(S::SCI_GOTOPOS, 5);
        v->GotoMatchingBrace(true);
        QCOMPARE(v->wnd()->SelectedText(), std::string("{ b }"));
    }

    void findAndReplace() {
        // The lines start at 0, 6 and 15; "ABC" is at 6 and the "abc" inside "abcd" is at 10.
        auto v = Open("f.asm", "abc x\nABC abcd\nabc\n");
        FindOptions o;
        QVERIFY(v->FindNext("abc", o));
        QCOMPARE(v->wnd()->Send(S::SCI_GETSELECTIONSTART), 0L);
        // FindNext continues after the current selection, so the second call passes the match at
        // 0.
        QVERIFY(v->FindNext("abc", o));
        QCOMPARE(v->wnd()->Send(S::SCI_GETSELECTIONSTART), 6L);  // case ignored
        o.matchCase = true;
        o.wholeWord = true;
        // Matching case and whole words skips "ABC" at 6 and "abcd" at 10, which leaves 15.
        QVERIFY(v->FindNext("abc", o));
        QCOMPARE(v->wnd()->Send(S::SCI_GETSELECTIONSTART), 15L);
        QVERIFY(v->FindNext("abc", o));  // wraps around
        QCOMPARE(v->wnd()->Send(S::SCI_GETSELECTIONSTART), 0L);
        o.forward = false;
        // Searching backward from the match at 0 wraps around to the last match at 15.
        QVERIFY(v->FindNext("abc", o));
        QCOMPARE(v->wnd()->Send(S::SCI_GETSELECTIONSTART), 15L);
        QVERIFY(!v->FindNext("zzz", o));
        // With these options all four are replaced, including "ABC" and the "abc" inside "abcd".
        QCOMPARE(v->ReplaceAll("abc", "q", {false, false, true}), 4);
        QCOMPARE(Text(*v), std::string("q x\nq qd\nq\n"));
        // In "q x\nq qd\nq\n" only the three standalone q are whole words. The count of 3 shows
        // that the inserted "qq" is not searched again.
        QCOMPARE(v->ReplaceAll("q", "qq", {true, true, true}), 3);  // no endless loop
    }

    // Resting the mouse on a word asks the provider once per word; blanks and empty values hide.
    void hoverTipsAskTheProvider() {
        auto v = Open("h.asm", "movia count\n");
        // Emits the editor's dwell-start signal directly at a text position, as resting the mouse
        // there would.
        auto dwell = [&](int pos) { emit v->wnd()->SCN_DWELLSTART(pos, 0, 0); };
        auto shown = [&] { return v->wnd()->Send(S::SCI_CALLTIPACTIVE) != 0; };
        // Position 8 lies inside "count" (6 to 10); position 5 is the blank and position 1 is
        // inside "movia".
        dwell(8);
        QVERIFY(!shown());  // no provider outside debugging
        std::vector<std::string> asked;
        v->SetHoverProvider([&](const std::string& word) {
            asked.push_back(word);
            return word == "count" ? std::string("0x12") : std::string();
        });
        dwell(8);
        QVERIFY(shown());
        QCOMPARE(v->hoverWord(), std::string("count"));
        dwell(10);  // the same word: not asked again
        QCOMPARE(asked, std::vector<std::string>{"count"});
        dwell(5);  // a blank
        QVERIFY(!shown());
        dwell(1);  // a word without a value
        QVERIFY(!shown());
        // "count" was asked for once despite two dwells on it, and "movia" once; its empty answer
        // shows no tip.
        QCOMPARE(asked, (std::vector<std::string>{"count", "movia"}));
        dwell(6);
        QVERIFY(shown());
        emit v->wnd()->SCN_DWELLEND(6, 0, 0);
        QVERIFY(!shown());
    }

    void breakpointsBeyondTheTextAreDropped() {
        auto v = Open("bp.asm", "a\nb\nc\n");
        v->SetBreakpoints({{1, true}, {2, false}, {119, true}});
        auto bps = v->Breakpoints();
        QCOMPARE(bps.size(), std::size_t(2));
        QCOMPARE(bps[0], (std::pair<int, bool>{1, true}));
        QCOMPARE(bps[1], (std::pair<int, bool>{2, false}));
        v->GotoLineMarked(2, 8);
        QCOMPARE(v->wnd()->MarkerBits(2) & 8u, 8u);
        v->GotoLineMarked(0, 8);
        QCOMPARE(v->wnd()->MarkerBits(2) & 8u, 0u);
        QCOMPARE(v->wnd()->CurrentLine(), 0);
    }
};

QTEST_MAIN(EditorTest)
#include "ide_editor_test.moc"
