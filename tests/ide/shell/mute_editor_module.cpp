// A module of the right interface number whose widget has none of the component's
// notifications: the IDE must refuse its widget when a view is made, not stop.
#include <QAbstractScrollArea>

#define QX_EDITOR_EXPORT extern "C" __attribute__((visibility("default")))

QX_EDITOR_EXPORT int qx_editor_abi() { return 1; }
QX_EDITOR_EXPORT QAbstractScrollArea* qx_editor_create(QWidget* parent) { return new QAbstractScrollArea(parent); }
QX_EDITOR_EXPORT long qx_editor_send(QAbstractScrollArea*, unsigned int, unsigned long, long) { return 0; }
