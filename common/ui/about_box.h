// The About box the desktop programs share: the application icon, the program's text and an
// OK button; modal.
#pragma once

#include <QString>

class QWidget;

namespace qx {

void ShowAboutBox(QWidget* parent, const QString& title, const QString& text);

}  // namespace qx
