// Texts of the string table as Qt strings, and the OK/Cancel button row every dialog shares.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <string>

#include "common/text/text.h"

namespace qx {

inline QString T(const char* key) { return QString::fromStdString(Text(key)); }
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// File dialog filters from the string table, joined with ";;". The table keeps the Windows form
// "Name (*.c;*.asm)"; Qt separates the patterns by blanks, so ";" becomes a blank, and "*.*"
// becomes "*" (a file without a dot is a file too). The widget dialog matches the patterns
// without regard to case.
inline QString DialogFilters(std::initializer_list<const char*> keys) {
    QStringList filters;
    for (const char* key : keys) {
        QString f = T(key);
        qsizetype open = f.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            QString patterns = f.mid(open).replace(QLatin1Char(';'), QLatin1Char(' '));
            patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
            f = f.left(open) + patterns;
        }
        filters << f;
    }
    return filters.join(QStringLiteral(";;"));
}

// Sets a dialog's title and makes the dialog wide enough for the title bar to show it whole
// (room is left for the window manager's icon and buttons).
inline void SetDialogTitle(QDialog* dlg, const QString& title) {
    dlg->setWindowTitle(title);
    dlg->setMinimumWidth(std::max(dlg->minimumWidth(), dlg->fontMetrics().horizontalAdvance(title) + 140));
}

// "OK" (default) and "Cancel" in the interface language, wired to accept and reject.
inline QDialogButtonBox* OkCancelBox(QDialog* dlg) {
    auto* box = new QDialogButtonBox(dlg);
    box->addButton(T("ide.10028"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(T("ide.10029"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

}  // namespace qx
