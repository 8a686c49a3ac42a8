/*
 * Supplies the shell's tool bar and menu icons by name. ShellIcon keeps one QIcon per name. Each
 * such icon wraps a LazyIconEngine that calls its maker only when the icon is first painted or
 * measured. IconMaker chooses the maker. A "page:X" name gets a lettered page. A name found in
 * Painters() gets a vector drawing rendered onto a transparent 32-pixel pixmap. A name listed in
 * kStandard gets a style icon, read from the style's own picture files through StyleImageEngine
 * where the conditions allow. An unknown name gets a null icon, which is cached like any other.
 */
#include "ide/shell/shell_icons.h"
#include "ide/shell/shell_style.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <map>

namespace qx {
namespace {

// Every drawn icon is a single 32x32 pixmap. All painter coordinates below lie in that square, and
// QIcon scales the pixmap for other sizes.
constexpr int kSize = 32;
const QColor kBlue(40, 90, 170), kGreen(40, 140, 60), kRed(190, 40, 40), kDark(60, 60, 60);

// Runs the drawing callback on a transparent, antialiased kSize square and wraps the pixmap as a
// single-size icon.
QIcon Draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

// Draws the shaft, then two 8-pixel head strokes from the tip. l points from the tip back toward
// the tail, so turning its angle by plus and minus 35 degrees opens the head backward along the
// shaft. Example: from (16,2) to (16,20), l has angle 90; the strokes at 125 and 55 degrees leave
// (16,20) up-left and up-right.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l, b = l;
    a.setLength(8);
    b.setLength(8);
    a.setAngle(l.angle() + 35);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// Four pins on each side are spread evenly from 4 pixels below the top to 4 above the bottom. For
// top 6 and height 20 the step is (20-8)/3 = 4, giving y = 10, 14, 18 and 22. A light dot then
// marks the body's top-left corner.
void Chip(QPainter& p, QRectF r, const QColor& body) {
    p.setPen(QPen(kDark, 2));
    for (int i = 0; i < 4; ++i) {
        double y = r.top() + 4 + i * (r.height() - 8) / 3;
        p.drawLine(QPointF(r.left() - 4, y), QPointF(r.left(), y));
        p.drawLine(QPointF(r.right(), y), QPointF(r.right() + 4, y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(QPointF(r.left() + 4, r.top() + 4), 1.8, 1.8);
}

// Draws a white sheet with grey text lines every 4 pixels. The lines start 5 below the top, stop
// before reaching 3 above the bottom, and are inset 3 pixels on each side.
void Page(QPainter& p, QRectF r) {
    p.setPen(QPen(kDark, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    for (double y = r.top() + 5; y < r.bottom() - 3; y += 4) p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

using Painter = std::function<void(QPainter&)>;

// Built once, on the first call. The keys are string literals, so the string_view keys stay valid
// for the whole run, and find takes a string_view without copying.
const std::map<std::string_view, Painter>& Painters() {
    static const std::map<std::string_view, Painter> painters = {
        {"build", [](QPainter& p) { Page(p, {6, 14, 20, 16}); Arrow(p, {16, 2}, {16, 20}, kBlue); }},
        {"buildall", [](QPainter& p) {
             Page(p, {4, 16, 24, 14});
             Arrow(p, {11, 2}, {11, 20}, kBlue);
             Arrow(p, {21, 2}, {21, 20}, kBlue);
         }},
        {"library", [](QPainter& p) {
             const QColor c[] = {kBlue, kGreen, kRed};
             for (int i = 0; i < 3; ++i) {
                 p.setPen(QPen(kDark, 1));
                 p.setBrush(c[i]);
                 p.drawRect(QRectF(5 + i * 8, 5, 6, 22));
             }
         }},
        {"clean", [](QPainter& p) {
             Page(p, {6, 6, 20, 22});
             p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(14, 16), QPointF(28, 30));
             p.drawLine(QPointF(28, 16), QPointF(14, 30));
         }},
        {"chip", [](QPainter& p) { Chip(p, {9, 6, 14, 20}, QColor(50, 50, 50)); }},
        {"config", [](QPainter& p) {
             p.setPen(QPen(kDark, 2));
             // Three grey slider lines at y 8, 16 and 24. Each blue knob below is 8 high, starts
             // at 4 + i*8 and so centres on its line, at x 10, 22 and 15.
             for (int i = 0; i < 3; ++i) p.drawLine(QPointF(4, 8 + i * 8), QPointF(28, 8 + i * 8));
             p.setPen(QPen(kDark, 1));
             p.setBrush(kBlue);
             const double x[] = {10, 22, 15};
             for (int i = 0; i < 3; ++i) p.drawRect(QRectF(x[i] - 3, 4 + i * 8, 6, 8));
         }},
        {"download", [](QPainter& p) { Chip(p, {10, 16, 12, 12}, QColor(50, 50, 50)); Arrow(p, {16, 1}, {16, 13}, kGreen); }},
        {"run", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(26, 16), QPointF(9, 27)}));
         }},
        {"halt", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawRect(QRectF(8, 6, 6, 20));
             p.drawRect(QRectF(18, 6, 6, 20));
         }},
        {"stop", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawRect(QRectF(7, 7, 18, 18));
         }},
        {"stepinto", [](QPainter& p) { Page(p, {4, 4, 14, 24}); Arrow(p, {26, 4}, {26, 22}, kBlue); }},
        {"stepover", [](QPainter& p) {
             Page(p, {4, 14, 24, 14});
             // An arc from (6,12) curving up over the page to (26,10), finished by a short
             // arrowhead that ends at (26,11).
             QPainterPath path({6, 12});
             path.cubicTo(10, 0, 22, 0, 26, 10);
             p.setPen(QPen(kBlue, 3));
             p.setBrush(Qt::NoBrush);
             p.drawPath(path);
             Arrow(p, {25, 6}, {26, 11}, kBlue);
         }},
        {"stepout", [](QPainter& p) { Page(p, {4, 4, 14, 24}); Arrow(p, {26, 24}, {26, 6}, kBlue); }},
        {"find", [](QPainter& p) {
             p.setPen(QPen(kDark, 3));
             p.setBrush(QColor(220, 235, 255));
             p.drawEllipse(QPointF(13, 13), 8, 8);
             p.setPen(QPen(kDark, 4.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(19, 19), QPointF(28, 28));
         }},
        {"findfiles", [](QPainter& p) {
             Page(p, {3, 3, 16, 20});
             p.setPen(QPen(kDark, 2.5));
             p.setBrush(QColor(220, 235, 255));
             p.drawEllipse(QPointF(19, 19), 6, 6);
             p.setPen(QPen(kDark, 4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(23, 23), QPointF(29, 29));
         }},
        {"cut", [](QPainter& p) {
             p.setPen(QPen(kDark, 2.5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(9, 24), 4.5, 4.5);
             p.drawEllipse(QPointF(23, 24), 4.5, 4.5);
             p.drawLine(QPointF(12, 20), QPointF(24, 3));
             p.drawLine(QPointF(20, 20), QPointF(8, 3));
         }},
        {"copy", [](QPainter& p) { Page(p, {4, 3, 16, 20}); Page(p, {12, 9, 16, 20}); }},
        {"paste", [](QPainter& p) {
             p.setPen(QPen(kDark, 1.5));
             p.setBrush(QColor(200, 160, 90));
             p.drawRoundedRect(QRectF(4, 5, 20, 24), 2, 2);
             p.setBrush(QColor(150, 150, 150));
             p.drawRect(QRectF(10, 2, 8, 6));
             Page(p, {13, 12, 15, 18});
         }},
        {"saveall", [](QPainter& p) {
             for (int i = 0; i < 2; ++i) {
                 // Two disks offset by 8 pixels each way. The second is drawn later and covers the
                 // first's lower right; the white rectangle is the shutter along each top edge.
                 QRectF r(3 + i * 8, 3 + i * 8, 19, 19);
                 p.setPen(QPen(kDark, 1.5));
                 p.setBrush(kBlue);
                 p.drawRect(r);
                 p.setBrush(Qt::white);
                 p.drawRect(QRectF(r.left() + 4, r.top(), r.width() - 8, 7));
             }
         }},
        {"newproject", [](QPainter& p) {
             p.setPen(QPen(QColor(160, 120, 30), 1.5));
             p.setBrush(QColor(240, 200, 90));
             p.drawRect(QRectF(3, 9, 24, 18));
             p.setPen(QPen(kGreen, 3.5));
             p.drawLine(QPointF(24, 2), QPointF(24, 14));
             p.drawLine(QPointF(18, 8), QPointF(30, 8));
         }},
    };
    return painters;
}

struct StandardName {
    std::string_view name;
    QStyle::StandardPixmap pixmap;
    const char* image;  // the style's own picture files "<image>-<size>.png"; null: ask the style
    int largest = 0;    // the largest of those files the style's icon holds; 0: all
};

// Names served by the style instead of being drawn here. "about" has no image, so it always comes
// from standardIcon. The directory entries stop probing files above 16 pixels.
constexpr StandardName kStandard[] = {
    {"new", QStyle::SP_FileIcon, "file"},
    {"open", QStyle::SP_DialogOpenButton, "standardbutton-open"},
    {"save", QStyle::SP_DialogSaveButton, "standardbutton-save"},
    {"undo", QStyle::SP_ArrowBack, "left"},
    {"redo", QStyle::SP_ArrowForward, "right"},
    {"openproject", QStyle::SP_DirOpenIcon, "diropen", 16},
    {"closeproject", QStyle::SP_DirClosedIcon, "dirclosed", 16},
    {"reset", QStyle::SP_BrowserReload, "refresh"},
    {"about", QStyle::SP_MessageBoxInformation, nullptr},
    {"document", QStyle::SP_FileDialogDetailedView, "viewdetailed"},
    {"folder", QStyle::SP_DirIcon, "dirclosed"},
    {"folderopen", QStyle::SP_DirOpenIcon, "diropen", 16},
};

// A page with a coloured letter: "page:C", "page:A", ...
QIcon LetterPage(char letter) {
    // Any letter other than C, A or H is drawn in red.
    QColor colour = letter == 'C' ? kBlue : letter == 'A' ? kGreen : letter == 'H' ? QColor(140, 80, 160) : kRed;
    // Draw runs this lambda before LetterPage returns, so capturing colour and letter by reference
    // is enough.
    return Draw([&](QPainter& p) {
        p.setPen(QPen(kDark, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 2, 22, 28));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRectF(5, 4, 22, 26), Qt::AlignCenter, QString(QLatin1Char(letter)));
    });
}

namespace {

// Makes its icon the first time it is drawn or measured, so that start-up paints nothing a
// menu or tool bar does not show yet.
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Real().paint(p, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().actualSize(size, mode, state);
    }
    // A clone copies both make_ and real_. A clone taken before first use builds its own icon; one
    // taken afterwards reuses the built picture.
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    // Calls make_ at most once per engine, then clears it, so later calls reuse real_. A maker
    // that returns a null icon still counts as having run.
    QIcon& Real() {
        if (make_) {
            real_ = make_();
            make_ = nullptr;
        }
        return real_;
    }
    std::function<QIcon()> make_;
    QIcon real_;
};

// The style's picture of a standard icon, read at the one size asked for. Without an icon theme
// the style builds these icons from its own picture files, all sizes at once, the largest at 128
// pixels; reading only the file that a size would be drawn from gives the same pixels for a
// fraction of the work.
class StyleImageEngine : public QIconEngine {
public:
    explicit StyleImageEngine(std::map<int, QString> files) : files_(std::move(files)) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Chooses the picture by device pixels. A 16x16 rect on a screen with a ratio of 2 asks
        // For for 32x32.
        For(rect.size() * p->device()->devicePixelRatio()).paint(p, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return For(size).pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return For(size).actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new StyleImageEngine(*this); }

private:
    // As the style's icon chooses: the smallest picture covering the size, else the largest.
    QIcon& For(const QSize& size) {
        // Compares areas: this finds the first file, in ascending side order, whose square covers
        // width times height. With sides 16, 32 and 128, a 20x20 request gives 32, and a 200x200
        // request finds none and falls back to 128. files_ is never empty, since IconMaker creates
        // this engine only from a non-empty map, so std::prev is valid.
        auto it = std::find_if(files_.begin(), files_.end(),
                               [&](const auto& f) { return f.first * f.first >= size.width() * size.height(); });
        if (it == files_.end()) it = std::prev(files_.end());
        QIcon& icon = icons_[it->first];
        // Each side's picture is read only once, when first needed, and is then kept in icons_.
        if (icon.isNull()) icon.addPixmap(QPixmap::fromImage(ReadStylePicture(it->second)));
        return icon;
    }
    std::map<int, QString> files_;  // by side in pixels
    std::map<int, QIcon> icons_;
};

// The style's picture files of `image` by size; empty where the style draws its icon otherwise
// (an icon theme, a right-to-left layout, a style without those files).
std::map<int, QString> StyleImageFiles(const char* image, int largest) {
    std::map<int, QString> files;
    const QString style = ShellStyleName();
    // Any of these conditions returns an empty map: no image name, a set icon theme, a layout that
    // is not left-to-right, or a style other than fusion or windows. The caller then falls back to
    // standardIcon.
    if (!image || !QIcon::themeName().isEmpty() || QGuiApplication::layoutDirection() != Qt::LeftToRight ||
        (style != QLatin1String("fusion") && style != QLatin1String("windows")))
        return files;
    // Probed by name: listing the style's folder sorts some two hundred names, which costs more
    // than reading the pictures.
    const QString stem = QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(image);
    // Sides are probed in ascending order. With largest set to 16, the loop breaks at 20, so at
    // most 8, 10 and 16 are kept.
    for (int side : {8, 10, 16, 20, 24, 32, 48, 64, 128, 256}) {
        if (largest && side > largest) break;
        QString file = stem + QStringLiteral("-%1.png").arg(side);
        if (QFile::exists(file)) files[side] = file;
    }
    return files;
}

std::function<QIcon()> IconMaker(std::string_view name) {
    // Takes exactly one character after "page:", as in "page:C". "page:" alone or "page:CA" falls
    // through and, matching nothing else, yields null.
    if (name.starts_with("page:") && name.size() == 6) return [letter = name[5]] { return LetterPage(letter); };
    // The lambda holds a reference to the map entry. The map is a function-local static, so the
    // reference outlives every icon.
    if (auto it = Painters().find(name); it != Painters().end()) return [&paint = it->second] { return Draw(paint); };
    for (const auto& s : kStandard)
        if (s.name == name)
            return [s] {
                if (auto files = StyleImageFiles(s.image, s.largest); !files.empty()) return QIcon(new StyleImageEngine(std::move(files)));
                return QApplication::style()->standardIcon(s.pixmap);
            };
    return nullptr;
}

}  // namespace

}  // namespace

// The cache keeps the first icon made for each name, null ones included, so IconMaker runs once
// per name. std::less<> lets find take the string_view without building a string. QIcon copies
// share their engine, so all users of one name share one lazily built picture.
QIcon ShellIcon(std::string_view name) {
    static std::map<std::string, QIcon, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto make = IconMaker(name);
    QIcon icon = make ? LazyIcon(std::move(make)) : QIcon();
    cache.emplace(std::string(name), icon);
    return icon;
}

// Any maker can be wrapped this way. The QIcon takes ownership of the new engine.
QIcon LazyIcon(std::function<QIcon()> make) { return QIcon(new LazyIconEngine(std::move(make))); }

}  // namespace qx
