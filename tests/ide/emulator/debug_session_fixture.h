// The debug session against an in-process simulated emulator: the Counter16 and Blink14 samples
// built once per test program, its debug tables loaded, the program downloaded into the emulator and the
// session hosted in windowless editors whose timers the test ticks by hand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/host/recording_host.h"
#include "common/platform/text_lines.h"
#include "common/settings/settings.h"
#include "ide/build/code_generator.h"
#include "ide/emulator/debug_session.h"
#include "ide/emulator/headless_editors.h"
#include "tests/standins/devices/emulator_test_util.h"

namespace qx::test {

class DebugSessionTest : public ::testing::Test {
protected:
    static inline const fs::path kSample = QX_SAMPLE_DIR;
    static inline TempDir* built_ = nullptr;  // the built sample, shared by the tests

    static void SetUpTestSuite() {
        if (!fs::exists(kSample / "mcu.packet") || !fs::exists(kSample / "samples" / "Counter16")) return;
        built_ = new TempDir;
        fs::create_directories(built_->path() / "docs");
        ::setenv("QX_DOCUMENTS_DIR", (built_->path() / "docs").c_str(), 1);
        RecordingHost quiet;
        auto settings = ReadSettings(kSample);
        for (const char* name : {"Counter16", "Blink14"}) {
            fs::copy(kSample / "samples" / name, built_->path() / name, fs::copy_options::recursive);
            CProject project(quiet, kSample);
            project.SetRememberRecent(false);
            if (!project.Open(built_->path() / name / (std::string(name) + ".prj")) || !settings.ok() ||
                CCodeGenerator(quiet, kSample).IncrementalBuild(project, settings->cfg) != 0) {
                delete built_;
                built_ = nullptr;
                return;
            }
        }
    }
    static void TearDownTestSuite() {
        delete built_;
        built_ = nullptr;
    }

    void SetUp() override {
        if (!built_) GTEST_SKIP() << "the sample installation is not built (mcu.packet, samples/)";
        ::setenv("XDG_CONFIG_HOME", (config_.path()).c_str(), 1);
        OpenSample("Counter16");
    }

    // Opens a private copy of a built sample and loads its debug tables.
    void OpenSample(const std::string& name) {
        sample_ = name;
        fs::copy(built_->path() / name, work_.path() / name, fs::copy_options::recursive);
        project.SetRememberRecent(false);
        ASSERT_TRUE(project.Open(work_.path() / name / (name + ".prj")));
        ASSERT_TRUE(tables.Load(DebugProjectOf(MakeBuildInputs(project))));
        session = std::make_unique<DebugSession>(*null_emu(), project, tables, host, ui);
    }

    // Starts the simulated emulator (`settings` added to a breakpoint limit of 64) and makes
    // the emulator object and the session.
    void Serve(const std::string& settings = "") {
        sim.Add("emulator", "emu", "vid=0x0483;pid=0x5750;product=QX-LINK Emulator;breakpoints=64;" + settings, kSample);
        sim.Start();
        emu = std::make_unique<CEmulator>(HidDeviceTable{EmuTableEntry()}, project.Device(), host);
        emu->SetTimeoutMs(1000);
        session = std::make_unique<DebugSession>(*emu, project, tables, host, ui);
    }

    // Loads the program into the emulator as a download does and enters debug mode; the
    // target is reset and the poll shows where it stands.
    void Download() {
        ChipIdentityReply block{MakeChipIdentity(project.Device(), IdentityUse::Emulator)};
        ASSERT_EQ(emu->ConnectChipCheck(block), 0);
        const std::vector<uint8_t>& image = tables.ProgramImage();
        ASSERT_EQ(emu->Open(), 0);
        ASSERT_EQ(emu->WritePipelined(ProgramAddress(project.Device(), project.Device().rom.start), image.data(),
                                      image.size(), Addressing::Bytes), 0);
        emu->Close();
        ASSERT_EQ(emu->ClearAllBreakpoints(), 0);
        emu->SetState(DebugState::Debug);
        session->EnterAfterDownload(DebugState::Edit);
        Poll();
    }

    // Ticks timer 1 while it runs (at most ~5 s of target time).
    void Poll() {
        for (int i = 0; i < 5000 && ui.TimerPeriod(kPollTimer); ++i) {
            session->OnTimer(kPollTimer);
            if (ui.TimerPeriod(kPollTimer)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The project's full path of its file `name`.
    std::string File(const std::string& name) const {
        auto index = project.Files().Find((work_.path() / sample_ / name).string());
        return index ? project.Files()[*index] : std::string();
    }
    int FileIndex(const std::string& name) const { return *project.Files().Find(File(name)); }
    // The 0-based line of the first line of `file` that holds `text`.
    int LineOf(const std::string& file, const std::string& text) const {
        auto lines = SplitLines(*ReadFileBytes(work_.path() / sample_ / file));
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
        ADD_FAILURE() << text << " not in " << file;
        return -1;
    }
    EditorLine At(const std::string& file, const std::string& text) const {
        return {File(file), LineOf(file, text)};
    }
    std::optional<EditorLine> Current() const { return ui.CurrentLine(); }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : host.boxes) out.push_back(b.text);
        return out;
    }

    // Before Serve: a session on an emulator nobody serves.
    CEmulator* null_emu() {
        if (!emu) {
            emu = std::make_unique<CEmulator>(HidDeviceTable{}, project.Device(), host);
            emu->SetTimeoutMs(100);
        }
        return emu.get();
    }

    TempDir work_, config_;
    std::string sample_;
    SimTestServer sim;
    RecordingHost host;
    CProject project{host, kSample};
    CDebuggerFormat tables{host};
    HeadlessEditors ui;
    std::unique_ptr<CEmulator> emu;
    std::unique_ptr<DebugSession> session;
};

}  // namespace qx::test
