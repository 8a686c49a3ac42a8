// The host interface: how core code talks to the user.
// Core code never prints and never blocks on a window; it reports through a Host.
// Implementations: the Qt programs, qxcli (stdout/stderr, answers from flags) and
// RecordingHost for tests. Every call is made on the caller's (user-interface) thread.
#pragma once

#include <string>

namespace qx {

enum class OutputList { Build, Find, Programmer, Debug };

enum class MsgIcon { None, Error, Information, Warning, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
};

class Host {
public:
    virtual ~Host() = default;

    // One line into a named output list (the output pane's "Build" or "Find" list, ...).
    virtual void Output(OutputList list, const std::string& line) = 0;
    virtual void ClearOutput(OutputList list) { (void)list; }

    // A modal message box; returns the button the user chose.
    virtual MsgAnswer MessageBox(const MessageBoxRequest& box) = 0;

    // Progress of a long operation: range, position, and an optional state text.
    virtual void ProgressRange(int low, int high) { (void)low; (void)high; }
    virtual void ProgressPos(int pos) { (void)pos; }
    virtual void StatusText(const std::string& text) { (void)text; }

    // Lets the user interface breathe during long operations run on its thread.
    virtual void PumpEvents() {}

    // Convenience wrappers.
    MsgAnswer Error(const std::string& text, const std::string& caption = "Error") {
        return MessageBox({text, caption, MsgIcon::Error, MsgButtons::Ok});
    }
    MsgAnswer Info(const std::string& text, const std::string& caption = "") {
        return MessageBox({text, caption, MsgIcon::Information, MsgButtons::Ok});
    }
};

}  // namespace qx
