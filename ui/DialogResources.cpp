#include "ui/DialogResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated function; it must be used outside
// of any namespace.
void RegisterDialogResources()
{
    Q_INIT_RESOURCE(PlimoPdf);
}

void UnregisterDialogResources()
{
    Q_CLEANUP_RESOURCE(PlimoPdf);
}
