// Texts of the string table as Qt strings, and the OK/Cancel button row every dialog shares.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <string>

#include "common/text/text.h"
#include "common/ui/qt_text.h"

namespace qx {

inline inline 
// "OK" (default) and "Cancel" in the interface language, wired to accept and reject.
inline }  // namespace qx
