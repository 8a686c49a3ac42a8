// For window tests: IDE's application object started on an installation folder and its main
// window, both quiet (message boxes are recorded in host().shown, never shown). `frame` stays
// empty when start-up fails.
#pragma once

#include <memory>

#include "ide/shell/main_frame.h"

namespace qx::test {

struct IdeInstance {
    CIDEApp app;
    std::unique_ptr<CMainFrame> frame;
    explicit IdeInstance(const fs::path& install) : app(install) {
        QtHost host;
        host.quiet = true;
        if (!app.InitInstance(host)) return;
        frame = std::make_unique<CMainFrame>(app);
        frame->SetQuiet(true);
    }
};

}  // namespace qx::test
