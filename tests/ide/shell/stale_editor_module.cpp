// A module built for another interface number: the IDE must refuse it before calling anything
// else in it.
#define QX_EDITOR_EXPORT extern "C" __attribute__((visibility("default")))

QX_EDITOR_EXPORT int qx_editor_abi() { return 999; }
QX_EDITOR_EXPORT void* qx_editor_create(void*) { return nullptr; }
