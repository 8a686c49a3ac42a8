#include "ide/shell/shell_style.h"
#include "ide/shell/shell_icons.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

namespace qx {
namespace {

// The extension buttons of the menu bar and tool bars: the common style's pictures, left to right,
// read when first drawn (a bar shows its button only when it overflows).
QIcon ExtensionIcon(QStyle::StandardPixmap icon) {
    const bool horizontal = icon == QStyle::SP_ToolBarHorizontalExtensionButton;
    const QString stem = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-") +
                         (horizontal ? QStringLiteral("h-") : QStringLiteral("v-"));
    static constexpr int kSides[2][3] = {{5, 10, 20}, {8, 16, 32}};
    QStringList files;
    for (int side : kSides[horizontal ? 1 : 0]) {
        files << stem + QStringLiteral("%1.png").arg(side);
        if (!QFile::exists(files.back())) return {};
    }
    return LazyIcon([files] {
        QIcon result;
        for (const QString& file : files) result.addPixmap(QPixmap::fromImage(ReadStylePicture(file)));
        return result;
    });
}

}  // namespace

ShellStyle::ShellStyle(QStyle* base) : QProxyStyle(base) {}

QIcon ShellStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // Only these icons, and only over the styles known to draw them from fixed pictures whatever
    // the option and widget (the dock title buttons ask for them many times each).
    const bool extension = icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton;
    const bool titleButton = icon == SP_TitleBarCloseButton || icon == SP_TitleBarNormalButton || icon == SP_DockWidgetCloseButton;
    if (!(extension || titleButton) || baseStyle()->name() != QLatin1String("fusion"))
        return QProxyStyle::standardIcon(icon, option, widget);
    const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    auto [it, added] = icons_.try_emplace({static_cast<int>(icon), rtl});
    if (added) {
        if (extension && !rtl) it->second = ExtensionIcon(icon);
        if (it->second.isNull()) it->second = QProxyStyle::standardIcon(icon, option, widget);
    }
    return it->second;
}

void UseShellStyle() {
    if (!dynamic_cast<ShellStyle*>(QApplication::style())) QApplication::setStyle(new ShellStyle(nullptr));
}

QString ShellStyleName() {
    QStyle* style = QApplication::style();
    if (auto* proxy = dynamic_cast<QProxyStyle*>(style)) style = proxy->baseStyle();
    return style->name();
}

QImage ReadStylePicture(const QString& file) {
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void PrepareStylePictureReading() {
    (void)ReadStylePicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/dirclosed-16.png"));
}

}  // namespace qx
