// The IDE's style: the platform's style, with the standard icons that the menu bar and the dock
// panes' title buttons ask for made once and read without probing every image-format plugin.
#pragma once

#include <QImage>
#include <QProxyStyle>
#include <map>
#include <utility>

namespace qx {

class ShellStyle : public QProxyStyle {
public:
    explicit ShellStyle(QStyle* base);
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable std::map<std::pair<int, bool>, QIcon> icons_;  // by icon and right-to-left
};

// Makes the application's style a ShellStyle over the current one (once).
void UseShellStyle();
// The name of the style underneath (a ShellStyle has none of its own).
QString ShellStyleName();
// One of the style's own PNG pictures, read as PNG: an image reader left to guess the format
// first offers the file to every image-format plugin, which loads them all.
QImage ReadStylePicture(const QString& file);
// Reads one of those pictures and drops it: the first read of a process lists the image-format
// plugins (their files are opened), which this does ahead of the window. Safe on any thread.
void PrepareStylePictureReading();

}  // namespace qx
