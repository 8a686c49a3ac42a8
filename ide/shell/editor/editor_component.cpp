// The module qx_editor.so: the only code of the IDE that links the editing component's library.
// It makes component widgets and passes messages to them; the IDE side (CScintillaWnd) does the
// rest through those messages.
#include <Qsci/qsciscintillabase.h>

#include <type_traits>

#include "ide/shell/editor/editor_module_api.h"

#define QX_EDITOR_EXPORT extern "C" __attribute__((visibility("default")))

QX_EDITOR_EXPORT int qx_editor_abi() { return qx::kEditorAbi; }

QX_EDITOR_EXPORT QAbstractScrollArea* qx_editor_create(QWidget* parent) { return new QsciScintillaBase(parent); }

QX_EDITOR_EXPORT long qx_editor_send(QAbstractScrollArea* component, unsigned int msg, unsigned long wParam, long lParam) {
    return static_cast<QsciScintillaBase*>(component)->SendScintilla(msg, wParam, lParam);
}

static_assert(std::is_same_v<decltype(&qx_editor_abi), QxEditorAbiFn>);
static_assert(std::is_same_v<decltype(&qx_editor_create), QxEditorCreateFn>);
static_assert(std::is_same_v<decltype(&qx_editor_send), QxEditorSendFn>);
