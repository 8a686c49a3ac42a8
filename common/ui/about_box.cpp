/*
 * Builds and runs a modal dialog on the stack. It shows the icon at the top left, the text
 * stretching beside it, and a single default OK button whose accepted signal closes the dialog.
 */
#include "common/ui/about_box.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"

namespace qx {

void ShowAboutBox(QWidget* parent, const QString& title, const QString& text) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("aboutBox"));
    SetDialogTitle(&dlg, title);
    // The layouts and widgets are children of dlg, so they are destroyed with it when the function
    // returns.
    auto* layout = new QVBoxLayout(&dlg);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(&dlg);
    // The parent's icon is used when it has one, otherwise the application-wide icon; a null
    // parent goes straight to the application icon.
    const QIcon appIcon = parent && !parent->windowIcon().isNull() ? parent->windowIcon() : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(48, 48));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text, &dlg);
    label->setObjectName(QStringLiteral("aboutText"));
    row->addWidget(label, 1);
    layout->addLayout(row);
    auto* box = new QDialogButtonBox(&dlg);
    box->addButton(T("ide.10028"), QDialogButtonBox::AcceptRole)->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(box);
    dlg.exec();
}

}  // namespace qx
