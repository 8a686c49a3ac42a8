// The icons of the IDE's menus and tool bars: the style's standard icons where one fits,
// otherwise small pictures drawn here (nothing is loaded from files).
#pragma once

#include <QIcon>
#include <string_view>

namespace qx {

QIcon ShellIcon(std::string_view name);

}  // namespace qx
