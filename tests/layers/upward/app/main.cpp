#include "core/Errors.h"
#include "plc/PlcAccess.h"
#include "ui/MainWindow.h"
