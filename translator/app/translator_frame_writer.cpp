// The Translator's writer commands: the 1000 ms poll, download with its progress, the slot lists
// and erase, the configuration read-back, the font library, the hardware kind and the firmware
// upgrade tool. The poll timer is stopped around every exchange.
#include <QApplication>
#include <QStatusBar>
#include <algorithm>

#include "common/ui/qt_text.h"
#include "translator/app/translator_frame.h"
#include "translator/job/burn_editors.h"

namespace qx {

// The poll timer is stopped so that no tick can start a writer exchange while `op` runs. The timer
// is restarted at kPollIntervalMs only if it was running before, and op's result is passed
// through.
template <class Op>
auto CTranslatorFrame::WithPollStopped(Op&& op) {
    const bool running = poll_.isActive();
    poll_.stop();
    auto r = std::forward<Op>(op)();
    if (running) poll_.start(static_cast<int>(writer::kPollIntervalMs));
    return r;
}

// Skipped during a download. The slot lists are refreshed only when the connected state changes.
// For example, unplugging the writer turns true into false, and the lists are emptied.
void CTranslatorFrame::PollOnce() {
    if (downloading_) return;
    const bool was = link_->state().connected;
    const bool now = link_->PollWriter();
    UpdateCommands();
    if (now != was) RefreshSlots();
}

// With no device or no connection, both lists are emptied. Otherwise the preselected slot is the
// job's value for the first writer item with fileDownloadSpace == 1, or kFirstFreeSlot if there is
// no such item.
void CTranslatorFrame::RefreshSlots() {
    const TranslatorDevice* dev = Device();
    if (!dev || !link_->state().connected) {
        programmer_->ShowSlots({}, 0);
        UpdateCommands();
        return;
    }
    auto entries = WithPollStopped([&] { return link_->SlotLists(*dev, CurrentLanguage() == Language::Chinese); });
    int selected = writer::kFirstFreeSlot;
    auto item = std::find_if(dev->writerItems.begin(), dev->writerItems.end(),
                             [](const WriterOptionItem& i) { return i.fileDownloadSpace == 1; });
    if (item != dev->writerItems.end()) selected = burn::WriterOptionValue(app_.job(), *item);
    programmer_->ShowSlots(entries, selected);
    UpdateCommands();
}

// An unsaved job needs a Yes answer and then a save through the dialog. If the job is still
// modified afterwards, because the save was cancelled or failed, the download is abandoned.
// downloading_ makes the other commands refuse during the exchange. Only NoWriter is reported
// here. The result is true only for Done.
bool CTranslatorFrame::Download() {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_) return false;
    if (app_.job().modified) {
        if (host_.MessageBox({Text("tr.105"), "", MsgIcon::Question, MsgButtons::YesNo}) != MsgAnswer::Yes) return false;
        if (quietDialogs) return false;  // tests save with SaveFile first
        OnSave();
        if (app_.job().modified) return false;
    }
    int slot = writer::kFirstFreeSlot;
    if (QComboBox* list = programmer_->downloadList(); list->currentIndex() >= 0) slot = list->currentData().toInt();
    downloading_ = true;
    UpdateCommands();
    writer::WriterResult r =
        WithPollStopped([&] { return link_->DownloadJob(app_.job(), *dev, app_.session().env, slot); });
    downloading_ = false;
    progress_->hide();
    if (r == writer::WriterResult::NoWriter) host_.Error(Text("tr.ui.no_writer"));
    RefreshSlots();
    return r == writer::WriterResult::Done;
}

// Erases the storage whose value is the erase list's current data. An empty result text means
// there is nothing to report.
void CTranslatorFrame::EraseSelected() {
    QComboBox* list = programmer_->eraseList();
    if (downloading_ || list->currentIndex() < 0) return;
    const int value = list->currentData().toInt();
    writer::WriterResult r = WithPollStopped([&] { return link_->EraseStorage(value); });
    if (std::string text = writer::WriterResultText(r); !text.empty()) host_.Error(text);
    RefreshSlots();
}

void CTranslatorFrame::OnReadConfig() {
    if (downloading_) return;
    writer::WriterResult r = WithPollStopped([&] { return link_->ReadChipConfiguration(); });
    if (std::string text = writer::WriterResultText(r); !text.empty()) host_.Error(text);
}

void CTranslatorFrame::OnFont() {
    if (downloading_) return;
    auto file = writer::FindFontLibrary(app_.install());
    if (!file) return;
    auto bytes = ReadFileBytes(*file);
    if (!bytes) {
        host_.Error(bytes.message());
        return;
    }
    writer::WriterResult r =
        WithPollStopped([&] { return link_->UpgradeFontLibrary(burn::Bytes(bytes->begin(), bytes->end())); });
    progress_->hide();
    if (std::string text = writer::WriterResultText(r); !text.empty()) host_.Error(text);
}

// The link is rebuilt for the new kind. The existing firmware-notice handler is copied onto the
// new link, and then the writer is polled and the slot lists refreshed.
void CTranslatorFrame::OnKind(uint8_t kind) {
    if (downloading_ || kind == link_->kind()) return;
    auto onNotice = link_->onFirmwareNotice;
    link_ = std::make_unique<writer::WriterLink>(TranslatorDeviceTable(app_.session().settings), kind, host_);
    link_->onFirmwareNotice = onNotice;
    PollOnce();
    RefreshSlots();
}

}  // namespace qx
