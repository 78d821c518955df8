#pragma once

#include "history/HistoryRecorder.h"
#include "ui/MainWindow.h"
