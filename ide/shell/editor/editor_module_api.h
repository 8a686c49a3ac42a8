// The interface between the IDE and its editing component, the module qx_editor.so. The module
// is loaded the first time an editor view is made, so the IDE's start needs neither the
// component library nor the libraries it pulls in. Everything the IDE does with the component
// goes through its messages (`qx_editor_send`); its notifications are Qt signals of the widget,
// connected by name. Any change to these functions or their meaning raises `kEditorAbi`: a
// module built for another number is refused.
#pragma once

class QAbstractScrollArea;
class QWidget;

namespace qx {

inline constexpr int kEditorAbi = 1;
inline constexpr char kEditorModuleFile[] = "qx_editor.so";

}  // namespace qx

extern "C" {
// qx_editor_abi(): the interface number the module was built for.
using QxEditorAbiFn = int (*)();
// qx_editor_create(parent): a new component widget, owned by `parent` like any child widget.
using QxEditorCreateFn = QAbstractScrollArea* (*)(QWidget* parent);
// qx_editor_send(component, msg, wParam, lParam): one message to a component made by
// qx_editor_create; pointers travel in wParam/lParam as integers.
using QxEditorSendFn = long (*)(QAbstractScrollArea* component, unsigned int msg, unsigned long wParam, long lParam);
}
