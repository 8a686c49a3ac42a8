/*
 * Implements the Reflash window: an open button with a read-only path box, an upgrade button with
 * a status label, and two hidden id boxes. A loaded image is kept in image_. Starting an upgrade
 * copies the image, ids and timings into a std::thread that runs UpgradeWorker. ReflashHost posts
 * the worker's reports back to the window's thread, and the result returns through a queued call
 * to OnWorkerEnd, which joins the thread. While worker_ holds a thread, busy() is true, a 250 ms
 * timer turns the window icon, and the buttons, reject and closeEvent all refuse to start again or
 * close.
 */
#include "reflash/app/reflash_dialog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

#include "common/ui/about_box.h"
#include "common/ui/qt_text.h"

namespace qx::reflash {

// Worker-thread host: every report is posted to the window's thread; the mismatch box blocks
// the worker until the user has closed it.
class ReflashHost : public Host {
public:
    explicit ReflashHost(ReflashDialog* dlg) : dlg_(dlg) {}
    void Output(OutputList, const std::string& line) override { StatusText(line); }
    void StatusText(const std::string& text) override {
        // Queued, so the label is only touched on the window's thread; the text is converted to a
        // QString on the worker thread before posting.
        QMetaObject::invokeMethod(dlg_, [d = dlg_, t = Q(text)] { d->status_->setText(t); }, Qt::QueuedConnection);
    }
    MsgAnswer MessageBox(const MessageBoxRequest& box) override {
        // BlockingQueuedConnection makes the worker wait until ShowBox returns, that is until the
        // box is closed, so this must only be called from a thread other than the window's. The
        // answer is Ok whatever the user does.
        QMetaObject::invokeMethod(dlg_, [d = dlg_, t = Q(box.text)] { d->ShowBox(t); }, Qt::BlockingQueuedConnection);
        return MsgAnswer::Ok;
    }

private:
    ReflashDialog* dlg_;
};

namespace {

// The four busy icons: a chip with a sweep in one of four positions.
QIcon BusyIcon(int step) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 40, 48));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(6, 6, 20, 20, 3, 3);
    p.setPen(QPen(QColor(30, 160, 60), 4));
    // Qt angles are in 1/16 degree and a negative span runs clockwise, so each step is a quarter
    // arc starting 90 degrees further on: step 0 sweeps from 90 to 0 degrees (top to right), and
    // step 3 from -180 to -270 (left to top).
    p.drawArc(QRectF(2, 2, 28, 28), (90 - 90 * step) * 16, -90 * 16);
    return QIcon(pm);
}

}  // namespace

std::optional<uint16_t> ParseHexId(const QString& text) {
    bool ok = false;
    QString s = text.trimmed();
    // The prefix is dropped ignoring case, so " 0X0483 " parses like "0x0483".
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) s = s.mid(2);
    uint v = s.toUInt(&ok, 16);
    // Anything unparsable fails, including an empty string or a bare "0x"; so do values that parse
    // but exceed 16 bits: "12345" gives 0x12345 and is refused.
    if (!ok || v > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(v);
}

namespace {

// The boxes are re-parsed at every start, so the ids in use are whatever SetIds or SetIdTexts last
// wrote.
std::optional<uint16_t> HexBox(const QLineEdit* box) { return ParseHexId(box->text()); }

}  // namespace

ReflashDialog::ReflashDialog(QWidget* parent) : QDialog(parent), host_(std::make_unique<ReflashHost>(this)) {
    setWindowTitle(T("reflash.title"));
    // Drawn once here; icon 3 is the resting icon, shown whenever no upgrade runs.
    for (int i = 0; i < 4; ++i) busyIcons_[static_cast<std::size_t>(i)] = BusyIcon(i);
    setWindowIcon(busyIcons_[3]);
    open_ = new QPushButton(T("reflash.open_button"), this);
    open_->setObjectName(QStringLiteral("openButton"));
    upgrade_ = new QPushButton(T("reflash.upgrade_button"), this);
    upgrade_->setObjectName(QStringLiteral("upgradeButton"));
    path_ = new QLineEdit(this);
    path_->setReadOnly(true);
    path_->setMinimumWidth(320);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    vid_ = new QLineEdit(QStringLiteral("0x0483"), this);
    pid_ = new QLineEdit(QStringLiteral("0x5750"), this);
    // The boxes stay hidden, so only SetIds and SetIdTexts change the ids.
    vid_->hide();
    pid_->hide();
    auto* grid = new QGridLayout(this);
    grid->addWidget(open_, 0, 0);
    grid->addWidget(path_, 0, 1);
    grid->addWidget(upgrade_, 1, 0);
    grid->addWidget(status_, 1, 1);
    connect(open_, &QPushButton::clicked, this, &ReflashDialog::OnOpenClicked);
    connect(upgrade_, &QPushButton::clicked, this, &ReflashDialog::StartUpgrade);
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, &ReflashDialog::OnTimer);
    // The About item sits on the window's own menu: a right click anywhere in the window.
    about_ = new QAction(T("reflash.about"), this);
    about_->setObjectName(QStringLiteral("about"));
    connect(about_, &QAction::triggered, this, &ReflashDialog::ShowAbout);
    // The menu is built for each request, and a right click anywhere in the window shows it
    // modally at the click point; the About action belongs to the dialog and is reused.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(about_);
        menu.exec(mapToGlobal(at));
    });
}

ReflashDialog::~ReflashDialog() {
    // Normally OnWorkerEnd has already joined and reset the thread; this join covers a dialog
    // destroyed while the worker still runs.
    if (worker_ && worker_->joinable()) worker_->join();
}

void ReflashDialog::SetIds(uint16_t vid, uint16_t pid) {
    // Four zero-padded lowercase hex digits: 0x483 becomes "0x0483".
    vid_->setText(QStringLiteral("0x%1").arg(vid, 4, 16, QLatin1Char('0')));
    pid_->setText(QStringLiteral("0x%1").arg(pid, 4, 16, QLatin1Char('0')));
}

bool ReflashDialog::SetIdTexts(const QString& vid, const QString& pid) {
    auto v = ParseHexId(vid), p = ParseHexId(pid);
    // Both are parsed before either box changes, so one bad id leaves both boxes as they were.
    if (!v || !p) return false;
    SetIds(*v, *p);
    return true;
}

QString ReflashDialog::vidText() const { return vid_->text(); }
QString ReflashDialog::pidText() const { return pid_->text(); }

void ReflashDialog::OnOpenClicked() {
    QString file = QFileDialog::getOpenFileName(this, QString(), QString(), T("reflash.filter"));
    if (!file.isEmpty()) OpenImage(file);
}

bool ReflashDialog::OpenImage(const QString& path) {
    // The path stays shown even when loading fails, while image_ is cleared, so a later upgrade
    // asks for a file again.
    path_->setText(path);
    auto image = LoadFirmwareImage(path.toStdString());
    if (!image) {
        image_.reset();
        ShowBox(Q(image.message()));
        return false;
    }
    image_ = std::move(*image);
    return true;
}

void ReflashDialog::StartUpgrade() {
    if (busy()) return;
    if (!image_) {
        status_->setText(T("reflash.choose"));
        return;
    }
    // Parsed before the buttons are disabled, so a bad id leaves the window idle.
    auto vid = HexBox(vid_), pid = HexBox(pid_);
    if (!vid || !pid) {
        status_->setText(T("reflash.open_device_failed"));
        return;
    }
    upgrade_->setEnabled(false);
    open_->setEnabled(false);
    timer_.start();
    // The image, ids and timings are copied into the thread; while it runs it reaches the window
    // only through host_ and the posted call.
    worker_.emplace([this, image = *image_, v = *vid, p = *pid, t = timings_] {
        UpgradeWorker worker(*host_, t);
        UpgradeResult r = worker.Run(image, v, p);
        QMetaObject::invokeMethod(this, [this, r] { OnWorkerEnd(r); }, Qt::QueuedConnection);
    });
}

void ReflashDialog::OnTimer() {
    // turns_ counts every tick; modulo 4 picks the icon, so four ticks (one second) make a full
    // turn.
    setWindowIcon(busyIcons_[static_cast<std::size_t>(turns_++ % 4)]);
}

void ReflashDialog::OnWorkerEnd(UpgradeResult r) {
    // This runs after the worker posted its result, so its lambda is ending and the join returns
    // promptly; the reset is what makes busy() false again.
    if (worker_ && worker_->joinable()) worker_->join();
    worker_.reset();
    timer_.stop();
    setWindowIcon(busyIcons_[3]);
    upgrade_->setEnabled(true);
    open_->setEnabled(true);
    last_ = r;
    emit upgradeFinished(r.ok());
}

void ReflashDialog::reject() {
    // Escape calls reject; while busy it is ignored, so the window the worker may be blocked on
    // stays open.
    if (!busy()) QDialog::reject();
}

void ReflashDialog::closeEvent(QCloseEvent* e) {
    if (busy()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ReflashDialog::ShowBox(const QString& text) {
    // Every text is recorded, whether or not a box is shown.
    boxesShown << text;
    if (!quietMessages) QMessageBox::information(this, windowTitle(), text);
}

void ReflashDialog::ShowAbout() {
    ShowAboutBox(this, T("reflash.about_title"), T("reflash.about_text"));
}

}  // namespace qx::reflash
