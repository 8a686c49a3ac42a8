// The icons of the IDE's menus and tool bars: the style's standard icons where one fits,
// otherwise small pictures drawn here (nothing is loaded from files).
#pragma once

#include <QIcon>
#include <functional>
#include <string_view>

namespace qx {

QIcon ShellIcon(std::string_view name);
// An icon that `make` makes the first time it is drawn or measured.
QIcon LazyIcon(std::function<QIcon()> make);

}  // namespace qx
