// Texts of the string table as Qt strings, and the OK/Cancel button row every dialog shares.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <string>

#include "common/text/text.h"

namespace qx {

inline QString T(const char* key) { return QString::fromStdString(Text(key)); }
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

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
