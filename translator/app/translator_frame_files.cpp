// The Translator's file, chip, configuration, fill, switch, language and document commands.
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "common/ui/option_dialog.h"
#include "common/ui/qt_text.h"
#include "translator/app/editor_dialogs.h"
#include "translator/app/os_pins_dialog.h"
#include "translator/app/translator_dialogs.h"
#include "translator/app/translator_frame.h"
#include "translator/job/burn_editors.h"
#include "translator/job/load_burn_file.h"

namespace qx {

// Queued test answers, or quiet dialogs, bypass the dialog. Answers are used from the front, one
// per call. With quiet dialogs and an empty queue it returns nullopt, the same as a cancel. For
// example, with answers {"a","b"} the calls return "a", then "b", and then nullopt when quiet, or
// the real dialog when not quiet.
std::optional<std::string> CTranslatorFrame::AskPassword() {
    if (!passwordAnswers.empty() || quietDialogs) {
        if (passwordAnswers.empty()) return std::nullopt;
        std::string a = passwordAnswers.front();
        passwordAnswers.erase(passwordAnswers.begin());
        return a;
    }
    PasswordDialog dlg(this);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.password();
}

void CTranslatorFrame::OnOpen() {
    const std::string& suffix = app_.session().settings.cfg.writerFileSuffix;
    // The QXW pattern is added only when loadQXW equals 1, which gives a filter such as "<text>
    // (*.<suffix> *.QXW)".
    const QString qxw = app_.session().settings.cfg.loadQXW == 1 ? QStringLiteral(" *.QXW") : QString();
    QString filter = T("tr.ui.pm_files") + QStringLiteral(" (*.") + Q(suffix) + qxw + QStringLiteral(")");
    QString file = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!file.isEmpty()) OpenFile(file);
}

// Refused while downloading. The loader gets the current job and a context whose password callback
// goes to AskPassword. If loading fails, the live job is left untouched. On success the job is
// replaced and its pattern data is read. The views and the slot lists are then refreshed, because
// the preselected slot depends on the job's writer options.
bool CTranslatorFrame::OpenFile(const QString& path) {
    if (downloading_) return false;
    burn::BurnSession& s = app_.session();
    burn::LoadContext ctx{s.catalogue, s.env, host_, [this] { return AskPassword(); }};
    auto job = burn::LoadBurnFile(path.toStdString(), app_.job(), ctx);
    if (!job) return false;
    app_.job() = std::move(*job);
    burn::ReadPatternData(app_.job(), s.env);
    // Cleared after the pattern data is read, so the job just loaded counts as unmodified.
    app_.job().modified = false;
    RefreshViews();
    RefreshSlots();
    return true;
}

void CTranslatorFrame::OnSave() {
    const QString suffix = Q(app_.session().settings.cfg.writerFileSuffix);
    QString filter = suffix + T("tr.ui.files") + QStringLiteral(" (*.") + suffix + QStringLiteral(");;") +
                     T("tr.ui.all_files") + QStringLiteral(" (*)");
    QFileDialog dlg(this, QString(), QString(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(suffix);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) SaveFile(dlg.selectedFiles().first());
}

// The writer file is built on a copy with KeepKey. A failed build or a failed write then leaves
// the live job and its modified flag as they were. Only after both steps succeed does the copy,
// holding the output and marked unmodified, replace the job. Download depends on that flag to tell
// whether the save happened.
bool CTranslatorFrame::SaveFile(const QString& path) {
    if (downloading_ || !Device()) return false;
    burn::BurnSession& s = app_.session();
    burn::BurnJob copy = app_.job();
    if (Status st = burn::BuildWriterFile(copy, *Device(), burn::KeyMode::KeepKey, s.env); !st) {
        host_.Error(st.message());
        return false;
    }
    const std::string bytes(copy.output.begin(), copy.output.end());
    if (Status st = WriteFileAtomic(path.toStdString(), bytes); !st) {
        host_.Error(st.message());
        return false;
    }
    copy.modified = false;
    app_.job() = std::move(copy);
    host_.Output(burn::kBurnOutput, burn::FormatLogTime(s.env.clock()) + ":    " + Text("tr.144") + path.toStdString());
    RefreshViews();
    return true;
}

// Chip names are listed in the catalogue's iteration order, with the job's current chip passed in
// as the preselection.
void CTranslatorFrame::OnChipSelect() {
    std::vector<std::string> names;
    for (const auto& [name, dev] : app_.session().catalogue) names.push_back(name);
    ChipSelectDialog dlg(names, app_.job().chipName, this);
    if (dlg.exec() == QDialog::Accepted) SelectChip(dlg.chosen());
}

void CTranslatorFrame::SelectChip(const std::string& name) {
    if (downloading_) return;
    if (Status s = app_.SelectChip(name); !s) {
        host_.Error(s.message());
        return;
    }
    RefreshViews();
    RefreshSlots();
}

// Does nothing without a device, during a download, or when the job is NotModifiable. An accepted
// dialog applies its composed words with NewKey.
void CTranslatorFrame::OnConfiguration() {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_ || app_.job().NotModifiable()) return;
    CDlgOpt dlg(dev->words, burn::JobWordValues(app_.job(), *dev), app_.job().chipName, OptionFlavour::Translator,
                dev->optStart, this);
    if (dlg.exec() == QDialog::Accepted) ApplyConfiguration(dlg.composed(), burn::KeyMode::NewKey);
}

// Any failure is reported through the host. The views are refreshed in both cases, and the return
// value is the edit's status.
bool CTranslatorFrame::ApplyConfiguration(const std::vector<uint16_t>& composed, burn::KeyMode mode) {
    const TranslatorDevice* dev = Device();
    if (!dev) return false;
    Status s = burn::EditConfigurationWords(app_.job(), *dev, composed, mode, app_.session().env);
    if (!s) host_.Error(s.message());
    RefreshViews();
    return s.ok();
}

// `choice` is one of the row's entry values, not an index. Its position in entries is what goes to
// Select. For example, with entries {0,2,5} and choice 5, the index is 2. A row out of range or a
// value not in the entries returns false with no change. The composed words are applied with
// FixedKey. Each item name that Select reports as lost then gets its own message box, titled with
// the chip name.
bool CTranslatorFrame::ChooseConfigItem(int modelRow, int choice) {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_ || app_.job().NotModifiable()) return false;
    OptionDialogModel model(dev->words, burn::JobWordValues(app_.job(), *dev));
    if (modelRow < 0 || modelRow >= static_cast<int>(model.rows().size())) return false;
    const auto& entries = model.rows()[static_cast<std::size_t>(modelRow)].entries;
    const auto entry = std::find(entries.begin(), entries.end(), choice);
    if (entry == entries.end()) return false;
    const std::vector<std::string> lost = model.Select(modelRow, static_cast<int>(entry - entries.begin()));
    const bool applied = ApplyConfiguration(model.Compose(TranslatorComposeRules(dev->optStart)), burn::KeyMode::FixedKey);
    for (const std::string& name : lost)
        host_.MessageBox({Format("\"%s\"%s", name.c_str(), Text("tr.111").c_str()), app_.job().chipName, MsgIcon::None,
                          MsgButtons::Ok});
    return applied;
}

// Only the four ids below open a dialog, and any other id returns at once. Each dialog gets the
// job by reference. The exec result is ignored, so the views are refreshed after either accept or
// cancel.
void CTranslatorFrame::OnJobDialog(int id) {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_ || app_.job().NotModifiable()) return;
    burn::BurnJob& job = app_.job();
    const burn::BurnEnvironment& env = app_.session().env;
    std::unique_ptr<QDialog> dlg;
    if (id == ID_TR_RANGE) dlg = std::make_unique<RangeDialog>(job, *dev, env, this);
    if (id == ID_TR_ROLLING) dlg = std::make_unique<RollingCodeDialog>(job, *dev, env, this);
    if (id == ID_TR_OS) dlg = std::make_unique<OsPinsDialog>(job, *dev, env, this);
    if (id == ID_TR_PARAMS)
        dlg = std::make_unique<BurnParamsDialog>(job, *dev, env, CurrentLanguage() == Language::Chinese, this);
    if (!dlg) return;
    dlg->exec();
    RefreshViews();
}

void CTranslatorFrame::OnAreaFill() {
    AreaFillDialog dlg(this);
    if (dlg.exec() == QDialog::Accepted) AreaFill(dlg.fillValue(), dlg.startOffset(), dlg.fillCount());
}

// Fills the image of the tab now shown (ShownImage) and reports a failure through the host.
bool CTranslatorFrame::AreaFill(uint8_t value, uint32_t start, uint32_t count) {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_) return false;
    Status s = burn::FillArea(app_.job(), *dev, ShownImage(), value, start, count, app_.session().env);
    if (!s) host_.Error(s.message());
    RefreshViews();
    return s.ok();
}

// A hex file fills the shown image directly. A binary file also asks for a start offset, given as
// hex text with "0" as the default, and cancelling that question ends the command. Text that does
// not parse as base 16 gives 0, so "1F0" becomes 496 and "zz" becomes 0.
void CTranslatorFrame::OnFileFill(bool hex) {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_) return;
    QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                hex ? T("tr.ui.hex_filter") : T("tr.ui.bin_filter"));
    if (file.isEmpty()) return;
    Status s;
    if (hex) {
        s = burn::FillFromHex(app_.job(), *dev, ShownImage(), file.toStdString(), app_.session().env);
    } else {
        bool ok = false;
        QString start = QInputDialog::getText(this, T("tr.32806"), T("tr.ui.fill_start"), QLineEdit::Normal,
                                              QStringLiteral("0"), &ok);
        if (!ok) return;
        s = burn::FillFromBin(app_.job(), *dev, ShownImage(), file.toStdString(), start.toUInt(nullptr, 16),
                              app_.session().env);
    }
    if (!s) host_.Error(s.message());
    RefreshViews();
}

// VERIFY maps to Verify, BURN to Program, and any other id to BlankCheck. The views are refreshed
// before either outcome is reported, so the new switch state is already on screen when the info or
// error message appears.
void CTranslatorFrame::ToggleSwitch(int id) {
    const TranslatorDevice* dev = Device();
    if (!dev || downloading_) return;
    const burn::BurnSwitch which = id == ID_TR_VERIFY ? burn::BurnSwitch::Verify
                                   : id == ID_TR_BURN ? burn::BurnSwitch::Program
                                                      : burn::BurnSwitch::BlankCheck;
    auto notice = burn::ToggleSwitch(app_.job(), *dev, which, app_.session().env);
    RefreshViews();
    if (!notice) {
        host_.Error(notice.message());
        return;
    }
    host_.Info(*notice);
}

// Refused while downloading. Otherwise it switches the application's language and then closes this
// window.
void CTranslatorFrame::OnLanguage() {
    if (downloading_) return;
    app_.SwitchLanguage();
    close();
}

// Opens the path with the desktop's default handler. If that fails, the error message includes the
// path.
void CTranslatorFrame::OpenShellPath(const fs::path& path) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path.string()))))
        host_.Error(TextF("tr.ui.no_document", path.string().c_str()));
}

}  // namespace qx
