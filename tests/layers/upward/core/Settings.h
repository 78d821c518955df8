#pragma once

#include "core/Errors.h"
#include "ui/MainWindow.h"
